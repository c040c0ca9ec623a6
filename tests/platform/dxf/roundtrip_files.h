// Files of the round trips: a scratch path, a drawing written there and read back.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dxf/OdDxf.h"

namespace roundtrip {

inline std::string scratch(const std::string& name)
{
    std::filesystem::path dir = std::filesystem::path(EDFX_TEST_SCRATCH);
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

inline std::string writeSample(const std::string& name, OdDbDatabase* db)
{
    std::string path = scratch(name);
    OdDxfError err;
    EXPECT_EQ(odDxfWriteFile(db, path, &err), eOk) << err.message;
    return path;
}

inline OdDbDatabasePtr readBack(const std::string& path)
{
    OdDbDatabasePtr db;
    OdDxfError err;
    EXPECT_EQ(odDxfReadFile(path, db, &err), eOk) << err.message;
    return db;
}

} // namespace roundtrip
