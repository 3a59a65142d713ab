// The manifest's names for the flags and the named values of the setup data's fields, shared by
// the manifest reader and the listing so that both speak the same words.
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "startup/setupdata.h"

using FlagNames = std::vector<std::pair<std::string_view, uint8_t>>;
using ValueNames = std::vector<std::string_view>;  // by value: index 0, 1, ...

// Each pair joins a manifest word to its mask in one flag byte of the record. The views point at
// string literals, which last as long as the program.
inline const FlagNames HeaderFlagNames = {
    {"with_uninstall", hfWithUninstall}, {"uses_app_dir", hfUsesAppDir}, {"no_dir_page", hfNoDirPage},
    {"no_dir_exists_warning", hfNoDirExistsWarning}, {"no_group_page", hfNoGroupPage},
    {"offer_no_icons", hfOfferNoIcons}, {"restart_always", hfRestartAlways}};
// Masks for the header's second flag byte, to be looked up apart from the first. The per-user flag
// is not among them because PrivilegesNames expresses it.
inline const FlagNames HeaderFlag2Names = {{"solid_background", hf2SolidBackground},
                                           {"uninstall_icon_always", hf2UninstallIconAlways},
                                           {"replace_uninstall_key", hf2ReplaceUninstallKey}};
// A word such as keep_on_uninstall recurs for files and icons with a constant of its own, so a
// name has a meaning only within the table of its entry type.
inline const FlagNames DirFlagNames = {{"keep_on_uninstall", dfKeepOnUninstall},
                                       {"remove_after_install", dfRemoveAfterInstall},
                                       {"remove_even_if_existed", dfRemoveEvenIfExisted}};
// Eight names, as many as a byte has bits; a further file flag is in FileFlag2Names.
inline const FlagNames FileFlagNames = {
    {"confirm_replace", ffConfirmReplace}, {"keep_on_uninstall", ffKeepOnUninstall},
    {"replace_on_restart", ffReplaceOnRestart}, {"remove_after_install", ffRemoveAfterInstall},
    {"register_server", ffRegisterServer}, {"count_shared", ffCountShared},
    {"is_readme", ffIsReadme}, {"is_uninstaller", ffIsUninstaller}};
// HasVersion is not a manifest flag: the version key or the source's version resource sets it.
inline const FlagNames FileFlag2Names = {{"compare_time_if_same_version", ff2CompareTimeIfSameVersion}};
inline const FlagNames IconFlagNames = {{"keep_on_uninstall", icKeepOnUninstall},
                                        {"start_minimized", icStartMinimized},
                                        {"only_if_target_exists", icOnlyIfTargetExists}};
inline const FlagNames IniFlagNames = {{"only_if_key_missing", inOnlyIfKeyMissing},
                                       {"remove_key_on_uninstall", inRemoveKeyOnUninstall},
                                       {"remove_section_on_uninstall", inRemoveSectionOnUninstall},
                                       {"remove_section_if_empty_on_uninstall", inRemoveSectionIfEmptyOnUninstall},
                                       {"write_key", inWriteKey}};
inline const FlagNames RegFlagNames = {{"only_if_value_missing", rfOnlyIfValueMissing},
                                       {"remove_value_on_uninstall", rfRemoveValueOnUninstall},
                                       {"clear_value_on_uninstall", rfClearValueOnUninstall},
                                       {"remove_reg_key_on_uninstall", rfRemoveRegKeyOnUninstall},
                                       {"remove_reg_key_if_empty_on_uninstall", rfRemoveRegKeyIfEmptyOnUninstall}};
inline const FlagNames RunFlagNames = {{"no_wait", rnNoWait}};

// In this and the other value tables the position is the stored value, so inserting or reordering
// names changes what existing data means: replace_always is 2.
inline const ValueNames ReplaceModeNames = {"replace_normal", "replace_if_missing", "replace_always",
                                            "replace_unless_newer"};
// Index 0 or 1 is chosen by testing the header flag, not read from a field of its own.
inline const ValueNames PrivilegesNames = {"admin", "user"};  // "user": hf2InstallsPerUser
// HKLM, at index 2, stands for 80000002h.
inline const ValueNames RootKeyNames = {"HKCR", "HKCU", "HKLM"};  // 80000000h + index
// These are not the registry's own type numbers: dword is 3 here, while REG_DWORD is 4.
inline const ValueNames ValueKindNames = {"none", "string", "expand_string", "dword", "binary"};
inline const ValueNames DeleteKindNames = {"delete_files", "delete_files_and_dirs", "delete_dir_if_empty"};

// Windows file attribute bits, which combine by OR: readonly with hidden gives 0x03. The list has
// gaps, so the position says nothing about the value.
inline const std::vector<std::pair<std::string_view, uint32_t>> AttributeNames = {
    {"readonly", 0x01}, {"hidden", 0x02}, {"system", 0x04}, {"archive", 0x20}};
