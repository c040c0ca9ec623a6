// The console host starts and names the platform it was built with.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

TEST(CadhostBinary, PrintsVersion)
{
    std::string cmd = std::string(EDFX_CADHOST) + " --version";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[256] = {};
    std::string out;
    while (fgets(buf, sizeof buf, p)) out += buf;
    int rc = pclose(p);
    EXPECT_EQ(rc, 0);
    EXPECT_NE(out.find("cadhost"), std::string::npos);
}
