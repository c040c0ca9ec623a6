// Files the reader tolerates, written again by the platform, read clean by ezdxf.
#include <gtest/gtest.h>

#include <string>

#include "dxf/OdDxf.h"
#include "roundtrip_files.h"
#include "tests/tools/dxf_check.h"

namespace {

// Takes the R12 fixture through the reader and the writer, then lets ezdxf judge the result;
// without ezdxf it is skipped. The two searches in the ezdxf output show that the polyline and the
// text 123 survived, which a valid but emptier file would not.
TEST(DxfReaderTolerance, R12FileWithSpacesCrLfAndLowerCaseHandlesIsWrittenAgainForEzdxf)
{
    if (!dxfcheck::haveEzdxf()) GTEST_SKIP() << "ezdxf not installed (./dev setup)";
    OdDbDatabasePtr db;
    OdDxfError err;
    ASSERT_EQ(odDxfReadFile(std::string(EDFX_TEST_FIXTURES) + "/dxf/r12_cadastral.dxf", db, &err), eOk)
        << err.message;
    const std::string out = roundtrip::scratch("r12_out.dxf");
    ASSERT_EQ(odDxfWriteFile(db, out), eOk);
    dxfcheck::Run r = dxfcheck::ezdxfCheck(out);
    EXPECT_TRUE(r.ok()) << r.err;
    EXPECT_NE(r.out.find("\"POLYLINE\""), std::string::npos);
    EXPECT_NE(r.out.find("\"text\": \"123\""), std::string::npos);
}

} // namespace
