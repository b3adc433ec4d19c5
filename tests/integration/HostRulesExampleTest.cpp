#include "support/RunProcess.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace lumbera::test;

namespace {

// The hello example plays a login, a share and a payment through the desktop host, whose rules answer each
// after a delay; the real executable runs it on the manual clock.
TEST(HostRulesExample, LoginShareAndPaymentRunThroughOnDelayedAnswers) {
    TempDir package;
    TempDir data;
    std::filesystem::copy(SourceDir() / "examples/hello", package.Path(), std::filesystem::copy_options::recursive);
    auto packed = RunProcess(LumberaExe().string(), {"pack", (package.Path() / "content").string(),
                                                     (package.Path() / "StreamingAssets").string()});
    ASSERT_EQ(packed.status, 0) << packed.err;
    auto r = RunProcess(LumberaExe().string(), {"run", package.Path().string(), "--data-dir", data.Path().string(),
                                                "--fixed-dt", "0.1", "--frames", "200"});
    ASSERT_EQ(r.status, 0) << r.err;

    std::smatch asked;
    ASSERT_TRUE(std::regex_search(r.out, asked, std::regex("hello: WeChat login asked at frame (\\d+)"))) << r.out;
    const int frame = std::stoi(asked[1]);
    // Three frames after an undelayed answer, which comes at the start of the next frame.
    const std::string login = "hello: host answered WXLoginSucc 'code=0a1b2c3d' at frame " + std::to_string(frame + 4);
    size_t at = 0;
    for (const std::string& line :
         {login, std::string("hello: sharing a web page"), std::string("hello: host answered WXShareSucc 'web'"),
          std::string("hello: sharing an image"), std::string("hello: host answered WXShareSucc 'image'"),
          std::string("hello: paying"), std::string("hello: host answered WXPaySucc 'order=hello-1'"),
          std::string("hello: done")}) {
        const size_t found = r.out.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << r.out;
        at = found;
    }
    // Half a second of game time between a share and its answer.
    std::smatch web;
    ASSERT_TRUE(std::regex_search(r.out, web,
                                  std::regex("host answered WXShareSucc 'web' at frame \\d+ \\(game "
                                             "time ([0-9.]+) s\\)")));
    std::smatch image;
    ASSERT_TRUE(std::regex_search(r.out, image,
                                  std::regex("host answered WXShareSucc 'image' at frame \\d+ \\(game "
                                             "time ([0-9.]+) s\\)")));
    EXPECT_NEAR(std::stod(image[1]) - std::stod(web[1]), 0.5, 1e-6);
    for (const char* logLine : {"WXLoginSucc:code=0a1b2c3d", "WXShareSucc:web", "WXPaySucc:order=hello-1"})
        EXPECT_NE(r.err.find(logLine), std::string::npos) << logLine << "\n" << r.err;
}

} // namespace
