// SPDX-License-Identifier: GPL-3.0-or-later
// The texts a failure hands back (the shader compiler's log, the capture's
// size message) are the failing thread's own: two windows that fail at once,
// each on its own thread under its own locks, each read their own message.
#include "GLTest.h"
#include "TarvexGL.h"
#include "TarvexImage.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::u16string Text(ErrorText anError)
{
    return anError ? std::u16string(anError) : std::u16string(u"(null)");
}

// A shader folder with two vertex shaders broken in different ways, used as
// the resource folder while it lives.
class BrokenShaders {
public:
    BrokenShaders()
    {
        const char *theShipped = std::getenv("KESMOR_RESOURCE_DIR");
        itsOldDirectory = theShipped ? theShipped : "";
        char theTemplate[] = "/tmp/kesmor-thread-shaders-XXXXXX";
        itsDirectory = mkdtemp(theTemplate);
        fs::create_directory(itsDirectory / "Shaders");
        Write("Syntax.vs", "void main() { gl_Position = ; }\n");
        Write("Undeclared.vs", "void main() { gl_Position = vec4(1.0) * notDeclared; }\n");
        Write("Plain.fs", "void main() { gl_FragColor = vec4(1.0); }\n");
        setenv("KESMOR_RESOURCE_DIR", itsDirectory.c_str(), 1);
    }
    ~BrokenShaders()
    {
        setenv("KESMOR_RESOURCE_DIR", itsOldDirectory.c_str(), 1);
        fs::remove_all(itsDirectory);
    }

private:
    void Write(const char *aName, const char *aText)
    {
        std::ofstream(itsDirectory / "Shaders" / aName, std::ios::binary) << aText;
    }
    std::string itsOldDirectory;
    fs::path itsDirectory;
};

ErrorText CompileBroken(const Char16 *aVertexShader)
{
    GLuint theProgram = 0;
    return SetUpShaderProgram(&theProgram, aVertexShader, u"Plain.fs", 0, nullptr);
}

ErrorText RefuseTooLarge()
{
    GLint theLimit = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &theLimit);
    return RenderImageToBufferAllowing(
        nullptr, false, false, false, nullptr, (uint32_t)theLimit + 1, 1, nullptr);
}

// What one thread's failure handed back, read as it came and once the other
// thread had failed too.
struct Failure {
    ErrorText itsError = nullptr;
    std::u16string itsFirstReading, itsLaterReading;
};

// This thread fails first, the other thread fails next, then both read
// their message again: a buffer the two threads share holds the other's.
void FailInTurn(const std::function<ErrorText()> &aFailure,
    const std::function<ErrorText()> &anOtherFailure, Failure *aFirst, Failure *aSecond)
{
    std::mutex theGuard;
    std::condition_variable theChange;
    int theTurn = 0;  // guarded by theGuard
    auto Pass = [&](int aTurn) {
        std::lock_guard<std::mutex> theLock(theGuard);
        theTurn = aTurn;
        theChange.notify_all();
    };
    auto WaitForTurn = [&](int aTurn) {
        std::unique_lock<std::mutex> theLock(theGuard);
        theChange.wait(theLock, [&] { return theTurn >= aTurn; });
    };

    std::thread theOther([&] {
        HeadlessGL::OwnContext theContext;
        EXPECT_TRUE(theContext.isCurrent());
        WaitForTurn(1);
        if (theContext.isCurrent()) {
            aSecond->itsError = anOtherFailure();
            aSecond->itsFirstReading = Text(aSecond->itsError);
        }
        Pass(2);
        WaitForTurn(3);
        aSecond->itsLaterReading = Text(aSecond->itsError);
    });
    aFirst->itsError = aFailure();
    aFirst->itsFirstReading = Text(aFirst->itsError);
    Pass(1);
    WaitForTurn(2);
    aFirst->itsLaterReading = Text(aFirst->itsError);
    Pass(3);
    theOther.join();
}

// Both threads fail over and over at the same moments; each checks its own
// message every time. ThreadSanitizer sees a shared buffer here.
void FailAtOnce(const std::function<ErrorText()> &aFailure, const std::u16string &anExpected,
    const std::function<ErrorText()> &anOtherFailure, const std::u16string &anOtherExpected)
{
    constexpr int kRounds = 40;
    int theOtherMismatches = -1;
    std::thread theOther([&] {
        HeadlessGL::OwnContext theContext;
        if (!theContext.isCurrent())
            return;
        theOtherMismatches = 0;
        for (int i = 0; i < kRounds; i++)
            theOtherMismatches += Text(anOtherFailure()) != anOtherExpected;
    });
    int theMismatches = 0;
    for (int i = 0; i < kRounds; i++)
        theMismatches += Text(aFailure()) != anExpected;
    theOther.join();
    EXPECT_EQ(theMismatches, 0);
    EXPECT_EQ(theOtherMismatches, 0);
}

class MessagesPerThread : public GLTest { };

TEST_F(MessagesPerThread, TwoThreadsCompilerLogsStayTheirOwn)
{
    BrokenShaders theShaders;
    // What each log says when it is the only failure.
    const std::u16string theSyntaxLog = Text(CompileBroken(u"Syntax.vs"));
    const std::u16string theUndeclaredLog = Text(CompileBroken(u"Undeclared.vs"));
    ASSERT_NE(theSyntaxLog, theUndeclaredLog);
    ASSERT_NE(theSyntaxLog.find(u"error"), std::u16string::npos);
    ASSERT_NE(theUndeclaredLog.find(u"notDeclared"), std::u16string::npos);

    Failure theFirst, theSecond;
    FailInTurn([] { return CompileBroken(u"Syntax.vs"); },
        [] { return CompileBroken(u"Undeclared.vs"); }, &theFirst, &theSecond);
    EXPECT_EQ(theFirst.itsFirstReading, theSyntaxLog);
    EXPECT_EQ(theSecond.itsFirstReading, theUndeclaredLog);
    EXPECT_EQ(theFirst.itsLaterReading, theSyntaxLog);
    EXPECT_EQ(theSecond.itsLaterReading, theUndeclaredLog);

    FailAtOnce([] { return CompileBroken(u"Syntax.vs"); }, theSyntaxLog,
        [] { return CompileBroken(u"Undeclared.vs"); }, theUndeclaredLog);
}

TEST_F(MessagesPerThread, TwoThreadsSizeMessagesStayTheirOwn)
{
    const std::u16string theMessage = Text(RefuseTooLarge());
    ASSERT_EQ(
        theMessage.rfind(u"The Copy and Save commands cannot create an image larger than ", 0), 0u);

    Failure theFirst, theSecond;
    FailInTurn(RefuseTooLarge, RefuseTooLarge, &theFirst, &theSecond);
    EXPECT_EQ(theFirst.itsLaterReading, theMessage);
    EXPECT_EQ(theSecond.itsLaterReading, theMessage);
    // The same limit gives the same words: only the buffers tell them apart.
    EXPECT_NE(theFirst.itsError, theSecond.itsError);

    FailAtOnce(RefuseTooLarge, theMessage, RefuseTooLarge, theMessage);
}

}  // namespace
