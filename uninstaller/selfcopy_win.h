// How the uninstaller removes its own program file, which no running program can delete: the
// original started from the application folder copies itself into the temporary folder, starts
// the copy and waits for its result; the copy does the uninstallation, reports, waits for the
// original to end, deletes it and its log, and leaves nothing behind itself. On Windows NT the original opens the copy for deletion
// when its last handle closes and hands that handle down to the copy, so the file goes when the
// copy ends. The Windows 95 family knows no such handles: there the copy is deleted at the next
// start of Windows.
#pragma once

#include <cstdint>
#include <string>

// The original's part: writes the copy ("ob-*.tmp" in the temporary folder) and starts it with
// the original's path and process id, the result pipe's writing end and the user's switches (a
// command-line tail starting with a blank, or empty). Raises when the copy cannot be written or
// started; the copy's file is gone again then.
void StartUninstallCopy(const std::string& switches, uint64_t resultPipe);

// The copy's part, once it has reported its result: waits until the original process has ended
// (at most half a minute, in case it hangs), so that its program file can be deleted. An id no process has any more is not
// waited for.
void WaitForOriginalToEnd(uint32_t processId);

// On the Windows 95 family: schedules the copy's own file for deletion at the next start of
// Windows. Nothing elsewhere, where the handle inherited from the original removes it.
void ScheduleOwnRemoval();

// Deletes a file of the uninstallation itself (the original program, its log), waiting a moment
// while the system still holds the program of a process that has just ended. False when the file
// stays; it is then scheduled for deletion at the next start of Windows where possible.
bool DeleteOwnFile(const std::string& file);
