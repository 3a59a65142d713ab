// The payload of each record kind: its strings (32-bit length, bytes), then its fixed part.
#pragma once

#include <string>

#include "startup/setupdata.h"

std::string EncodeRecord(const DataHeader& record);
std::string EncodeRecord(const DirRecord& record);
std::string EncodeRecord(const FileRecord& record);
std::string EncodeRecord(const FileLocationRecord& record);
std::string EncodeRecord(const IconRecord& record);
std::string EncodeRecord(const IniRecord& record);
std::string EncodeRecord(const RegistryRecord& record);
std::string EncodeRecord(const DeleteRecord& record);
std::string EncodeRecord(const RunRecord& record);
