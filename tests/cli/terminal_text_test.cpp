// Names from outside in messages, and commands printed for the user to paste.

#include "cli/terminal_text.h"

#include <gtest/gtest.h>

#include <QProcess>

#include "cli/online_session.h"
#include "cli/write_report.h"

namespace tarn {
namespace {

TEST(ShownName, ControlCharactersAreEscapedAndOtherLettersKept) {
    struct Case {
        std::string name;
        std::string shown;
    };
    // Some literals are split because a hex escape takes in all hex digits that follow: written in
    // one piece, \x9b before 2J would swallow the 2.
    const Case cases[] = {
        {"/tmp/plain name.frm", "/tmp/plain name.frm"},
        {"a\x1b]0;owned\x07.frm", "a\\x1b]0;owned\\x07.frm"},
        {"clear\x1b[2J", "clear\\x1b[2J"},
        {"tab\there", "tab\\x09here"},
        {"del\x7f", "del\\x7f"},
        {"line\nbreak", "line\\x0abreak"},
        {"Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5.frm",
         "Gr\xc3\xbc\xc3\x9f"
         "e \xe6\x97\xa5.frm"},
        {"c1 \xc2\x9b"
         "2J",
         "c1 \\xc2\\x9b2J"},  // U+009B, a CSI to many terminals
        {"latin1 \x9b"
         "2J \xfc",
         "latin1 \\x9b2J \\xfc"},  // bytes that are no UTF-8
        {"cut \xe6\x97", "cut \\xe6\\x97"},
        {"back\\slash", "back\\slash"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shownName(c.name), c.shown) << c.shown;
    }
    // shownText keeps the line break that shownName would turn into \x0a, since a message may have
    // several lines; the escape character is still spelled out.
    EXPECT_EQ(shownText("Can't open the frame file.\n/tmp/\x1b[2J.frm: No such file"),
              "Can't open the frame file.\n/tmp/\\x1b[2J.frm: No such file");
}

// What the shell makes of a word, as one argument.
std::string shellReads(const std::string& word) {
    QProcess sh;
    // The word goes into the script as it is, so bash parses it as if pasted. printf repeats %s
    // for further arguments without a separator, so a word that falls apart loses its spaces. It
    // has to be bash, as the quoting may use $'...'.
    sh.start("bash", {"-c", QString::fromStdString("printf %s " + word)});
    // If bash does not start, the output is empty and the caller's comparison fails, because its
    // expected text ends in X.
    sh.waitForFinished(10000);
    const QByteArray out = sh.readAllStandardOutput();
    return std::string(out.begin(), out.end());
}

TEST(ShellQuoted, EveryWordComesBackAsOneArgumentWhenPasted) {
    const std::string words[] = {"/dev/ttyUSB0",
                                 "/dev/my port",
                                 "it's",
                                 "\"quoted\"",
                                 "$HOME",
                                 "a;rm -rf x",
                                 "back\\slash",
                                 "esc\x1b[2Jx",
                                 "tab\tand\nline",
                                 "*glob?",
                                 "it's \x01 both",
                                 "",
                                 "Gr\xc3\xbc\xc3\x9f"
                                 "e"};
    for (const std::string& word : words) {
        const std::string quoted = shellQuoted(word);
        // The second argument X shows that the quoting ends with the word. Unquoted, /dev/my port
        // would come back as /dev/myportX, without its space.
        EXPECT_EQ(shellReads(quoted + " X"), word + "X") << quoted;
        // The command is printed on a terminal, where a raw escape character would act instead of
        // being shown.
        EXPECT_EQ(quoted.find('\x1b'), std::string::npos) << quoted;
    }
    EXPECT_EQ(shellQuoted("/dev/pts/7"), "/dev/pts/7");
    EXPECT_EQ(shellQuoted("/dev/my port"), "'/dev/my port'");
    // Nothing can escape a single quote inside single quotes, so the quoted part is closed, \'
    // added and a new part opened.
    EXPECT_EQ(shellQuoted("it's"), "'it'\\''s'");
    EXPECT_EQ(shellQuoted("a\x1b"), "$'a\\x1b'");
}

TEST(StartCommand, RepeatsThePortAndCpuOptionsGiven) {
    struct Case {
        LinkOptions link;
        std::string options;
    };
    LinkOptions device;
    device.device = "/dev/my 'port'";
    LinkOptions port;
    port.port = "COM3";
    // The index counts from zero, so com[2] comes out as --com3 and com[0] as --com1.
    port.com[2] = "/dev/ttyUSB1";
    port.com[0] = "/dev/ttyS9";
    port.cpu = "A";
    LinkOptions single;
    // Gives no --cpu option, just like leaving the CPU unset.
    single.cpu = "single";
    const Case cases[] = {
        {LinkOptions{}, ""},
        {single, ""},
        {device, " --device '/dev/my '\\''port'\\'''"},
        {port, " --port COM3 --com1 /dev/ttyS9 --com3 /dev/ttyUSB1 --cpu A"},
    };
    for (const Case& c : cases) {
        // The options text brings its own leading space and is empty for defaults, so it can be
        // appended directly.
        EXPECT_EQ(startCommand(5, 422, c.link), "tarn-frame run --slot 5 --side 422" + c.options);
        EXPECT_EQ(linkOptionsText(c.link), c.options);
    }
}

}  // namespace
}  // namespace tarn
