#include <gtest/gtest.h>

#include <string>

#include "finplug/frame/LibraryFrame.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::string lastHandled;

void RecordingHandler(const std::exception& e) { lastHandled = e.what(); }

void FailingHandler(const std::exception&) { throw rtl::Exception("handler broke"); }

struct FrameTest : testing::Test {
    void TearDown() override { frame::LibExit(); }
};

}  // namespace

TEST_F(FrameTest, ExportFailuresStayInsideAndReachStandardError) {
    struct Row {
        const char* name;
        void (*body)();
        const char* stderrText;
    } rows[] = {
        {"pending", [] { frame::NotAvailableYet("ex_gera_pagamento_eletronico_itau"); },
         "ex_gera_pagamento_eletronico_itau: not available yet\n"},
        {"database error", [] { throw rtl::EDatabaseError("ORA-00942"); }, "ORA-00942\n"},
        {"silent abort", [] { rtl::Abort(); }, ""},
        {"foreign exception", [] { throw 42; }, "ex_x: unknown error\n"},
        {"no failure", [] {}, ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        testing::internal::CaptureStderr();
        frame::RunExport("ex_x", r.body);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.stderrText);
    }
}

TEST_F(FrameTest, InstalledHandlerTakesTheErrorsUntilLibExit) {
    frame::SetErrorHandler(RecordingHandler);
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("Título já baixado"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(lastHandled, "Título já baixado");

    frame::SetErrorHandler(FailingHandler);
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("original"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "handler broke\noriginal\n");

    frame::LibExit();
    testing::internal::CaptureStderr();
    frame::RunExport("ex_x", [] { throw rtl::Exception("after exit"); });
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "after exit\n");
}

TEST_F(FrameTest, DBSyncKeepsTheHostHandleUntilLibExit) {
    auto* fake = reinterpret_cast<sqlite3*>(0x1000);
    EXPECT_EQ(frame::HostHandle(), nullptr);
    frame::DBSync(fake);
    EXPECT_EQ(frame::HostHandle(), fake);
    EXPECT_THROW(frame::DBSync(nullptr), rtl::EDatabaseError);
    EXPECT_EQ(frame::HostHandle(), fake);
    frame::LibExit();
    EXPECT_EQ(frame::HostHandle(), nullptr);
}
