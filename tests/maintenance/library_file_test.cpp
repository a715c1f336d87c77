/*
 * Checks how a library file is recognized and how it is loaded into a LibraryState. Examination
 * works on bytes or on a path and only reports signature, type and description, while loading also
 * patches the length into the image and replaces the state. The tests build file images in memory,
 * damage or shorten them, write them to a temporary directory and load them. A load that does not
 * succeed must leave the earlier library as it was.
 */
#include "maintenance/library_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstring>
#include <vector>

#include "support/recording_ui.h"
#include "support/special_files.h"

namespace tarn {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A library file image of `size` bytes: signature, type, description, the rest counting.
Bytes libraryBytes(std::size_t size, std::uint8_t type = 0x21,
                   const char* description = "UART lib") {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i) {
        // Values that depend on the position repeat only after 256 bytes, so a lost or shifted
        // byte shows up when images are compared.
        b[i] = static_cast<std::uint8_t>(i * 7);
    }
    // The signature's 13 characters are copied without their terminator, which is set separately
    // at byte 13. The size must therefore be at least 14.
    std::memcpy(b.data(), "QX&R SYS TARN", 13);
    b[13] = 0;
    // The size checks let a test build files that end in the middle of the header, such as the
    // 19-byte one.
    if (size > 17)
        b[17] = type;
    if (size > 19)
        b[18] = b[19] = 0;
    // The description field covers bytes 22 to 63. Clearing it first ends a shorter text with a
    // zero instead of the counting bytes; a text longer than 42 characters would run past the
    // field.
    if (size >= 64) {
        std::memset(b.data() + 22, 0, 42);
        std::memcpy(b.data() + 22, description, std::strlen(description));
    }
    return b;
}

// Gives each test its own directory, recording UI and library state that has nothing loaded yet.
class LibraryFiles : public ::testing::Test {
  protected:
    // The file object closes when it goes out of scope, so the bytes are on disk before the caller
    // uses the path.
    QString write(const QString& name, const Bytes& bytes) {
        QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
        return path;
    }
    Bytes readBack(const QString& path) {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        QByteArray a = f.readAll();
        return Bytes(a.begin(), a.end());
    }

    QTemporaryDir dir;
    test::RecordingUi ui;
    LibraryState library;
};

TEST(LibraryExamination, SignatureTypeAndDescription) {
    Bytes b = libraryBytes(100, 0x33, "Modbus master");
    LibraryExamination e = examineLibraryBytes(b);
    EXPECT_TRUE(e.isLibrary);
    EXPECT_EQ(e.type, 0x33);
    EXPECT_EQ(e.descriptionText(), "Modbus master");
    EXPECT_EQ(chooserDescription(e), "Modbus master");
}

TEST(LibraryExamination, SignatureFollowedByASpaceIsNoLibrary) {
    Bytes b = libraryBytes(100);
    // Byte 13 must be the terminating zero; matching the 13 visible characters is not enough.
    b[13] = ' ';
    LibraryExamination e = examineLibraryBytes(b);
    EXPECT_FALSE(e.isLibrary);
    EXPECT_EQ(e.type, kNotLibrary);
    EXPECT_EQ(chooserDescription(e), "Not Lib File!");
}

TEST(LibraryExamination, SignatureIsCaseSensitiveAndNeedsItsTerminator) {
    Bytes b = libraryBytes(100);
    b[1] = 'x';
    EXPECT_FALSE(examineLibraryBytes(b).isLibrary);
    Bytes good = libraryBytes(100);
    // Bytes 0 to 12 hold the full text but not its terminator. One byte more makes it a library,
    // even though type and description are still absent.
    Bytes shortFile(good.begin(), good.begin() + 13);
    EXPECT_FALSE(examineLibraryBytes(shortFile).isLibrary);  // byte 13 missing
    Bytes fourteen(good.begin(), good.begin() + 14);
    EXPECT_TRUE(examineLibraryBytes(fourteen).isLibrary);
    EXPECT_FALSE(examineLibraryBytes(Bytes{}).isLibrary);
}

TEST(LibraryExamination, DescriptionFillingItsFieldEndsAtTheField) {
    Bytes b = libraryBytes(100);
    // No zero is left inside the field, so the reader has to stop by length: bytes 22 to 63 give
    // exactly 42 characters.
    std::memset(b.data() + 22, 'D', 42);
    b[64] = 'X';  // behind the field, never part of the text
    EXPECT_EQ(examineLibraryBytes(b).descriptionText(), std::string(42, 'D'));
}

TEST_F(LibraryFiles, LoadPatchesTheLengthAndLeavesTheFileAlone) {
    Bytes original = libraryBytes(1000, 0x05, "Test lib");
    QString path = write("a.lib", original);
    ASSERT_EQ(loadLibraryFile(ui, library, path), LibraryLoad::Loaded);
    EXPECT_TRUE(library.loaded);
    EXPECT_EQ(library.length, 1000);
    ASSERT_EQ(library.image.size(), 1000u);
    // The length is stored low byte first: 1000 is 03E8 hex, so byte 18 gets E8 and byte 19 gets
    // 03.
    EXPECT_EQ(library.image[18], 0xE8);
    EXPECT_EQ(library.image[19], 0x03);
    Bytes patched = original;
    // Apart from these two bytes the image must equal the file, and the file on disk keeps its
    // zeros.
    patched[18] = 0xE8;
    patched[19] = 0x03;
    EXPECT_EQ(library.image, patched);
    EXPECT_EQ(library.type, 0x05);
    EXPECT_EQ(library.description, "Test lib");
    EXPECT_EQ(library.path, QDir(dir.path()).absoluteFilePath("a.lib").toStdString());
    EXPECT_EQ(readBack(path), original);
    EXPECT_TRUE(ui.messages.empty());
}

// The confirmed file itself is examined: a typed name of a file without the signature never
// loads, whatever was examined before.
TEST_F(LibraryFiles, FileWithoutSignatureNeverLoadsAndKeepsThePrevious) {
    ASSERT_EQ(loadLibraryFile(ui, library, write("good.lib", libraryBytes(200, 7, "Good"))),
              LibraryLoad::Loaded);
    LibraryState before = library;
    Bytes bad = libraryBytes(300);
    // Breaks only the terminator. The result is NotLibrary, which shows no message, unlike Failed
    // in the tests below.
    bad[13] = ' ';
    EXPECT_EQ(loadLibraryFile(ui, library, write("bad.lib", bad)), LibraryLoad::NotLibrary);
    EXPECT_EQ(library.image, before.image);
    EXPECT_EQ(library.path, before.path);
    EXPECT_EQ(library.type, 7);
    EXPECT_EQ(library.description, "Good");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(LibraryFiles, UnreadableFileGivesAMessageAndKeepsThePrevious) {
    ASSERT_EQ(loadLibraryFile(ui, library, write("good.lib", libraryBytes(200))),
              LibraryLoad::Loaded);
    // A copy of the state to compare with after the failed load.
    LibraryState before = library;
    EXPECT_EQ(loadLibraryFile(ui, library, dir.filePath("missing.lib")), LibraryLoad::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].caption, "Open Lib File");
    EXPECT_EQ(library.image, before.image);
    EXPECT_EQ(library.path, before.path);
    EXPECT_TRUE(library.loaded);
}

// The chooser examines whatever is selected: what is no regular file is no library, and
// nothing waits for a FIFO's writer, neither there nor when it is loaded.
TEST_F(LibraryFiles, AFifoIsNoLibraryAndIsNotWaitedOn) {
    test::FifoWithoutWriter fifo(dir.filePath("pipe.lib"));
    ASSERT_TRUE(fifo.made());
    // Opening a FIFO for reading normally blocks until a writer appears, so the time limit covers
    // both the examination and the load.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(examineLibraryFile(dir.filePath("pipe.lib")).isLibrary);
    EXPECT_EQ(loadLibraryFile(ui, library, dir.filePath("pipe.lib")), LibraryLoad::Failed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // The one message comes from the load; the examination takes no UI and only answers that this
    // is no library.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Can't open the library file.\n" +
                                       dir.filePath("pipe.lib").toStdString() +
                                       ": a FIFO, not a regular file");
    EXPECT_FALSE(library.loaded);
}

TEST_F(LibraryFiles, LongestLibraryLoadsOneByteMoreIsRefused) {
    ASSERT_EQ(loadLibraryFile(ui, library, write("max.lib", libraryBytes(32767))),
              LibraryLoad::Loaded);
    EXPECT_EQ(library.length, 32767);
    // 32767 is 7FFF hex, stored as FF and then 7F.
    EXPECT_EQ(library.image[18], 0xFF);
    EXPECT_EQ(library.image[19], 0x7F);
    std::string loadedPath = library.path;

    EXPECT_EQ(loadLibraryFile(ui, library, write("big.lib", libraryBytes(32768))),
              LibraryLoad::Failed);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The library file is longer than 32767 bytes.");
    EXPECT_EQ(library.path, loadedPath);
    EXPECT_EQ(library.length, 32767);
}

TEST_F(LibraryFiles, SignedFileTooShortForTheLengthFieldIsRefused) {
    // With 19 bytes the last index is 18, so the signature is intact but the second length byte is
    // missing.
    EXPECT_EQ(loadLibraryFile(ui, library, write("tiny.lib", libraryBytes(19))),
              LibraryLoad::Failed);
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_FALSE(library.loaded);
    EXPECT_EQ(loadLibraryFile(ui, library, write("twenty.lib", libraryBytes(20))),
              LibraryLoad::Loaded);
    // Twenty bytes are just enough for the length, 20 and 0. The file ends before byte 22, so the
    // description comes out empty.
    EXPECT_EQ(library.image[18], 20);
    EXPECT_EQ(library.description, "");
}

TEST_F(LibraryFiles, SecondLoadReplacesImagePathTypeAndDescription) {
    ASSERT_EQ(loadLibraryFile(ui, library, write("one.lib", libraryBytes(100, 1, "One"))),
              LibraryLoad::Loaded);
    ASSERT_EQ(loadLibraryFile(ui, library, write("two.lib", libraryBytes(150, 2, "Two"))),
              LibraryLoad::Loaded);
    EXPECT_EQ(library.length, 150);
    EXPECT_EQ(library.image.size(), 150u);
    EXPECT_EQ(library.type, 2);
    EXPECT_EQ(library.description, "Two");
    EXPECT_NE(library.path.find("two.lib"), std::string::npos);
}

TEST_F(LibraryFiles, ExaminingAFileChangesNoLoadedState) {
    ASSERT_EQ(loadLibraryFile(ui, library, write("one.lib", libraryBytes(100, 1, "One"))),
              LibraryLoad::Loaded);
    // Examination returns its findings by value and is not given the library, so looking at
    // another file leaves the loaded one in place.
    LibraryExamination other = examineLibraryFile(write("two.lib", libraryBytes(150, 2, "Two")));
    EXPECT_TRUE(other.isLibrary);
    EXPECT_EQ(other.descriptionText(), "Two");
    EXPECT_EQ(library.description, "One");
    EXPECT_FALSE(examineLibraryFile(dir.filePath("none.lib")).isLibrary);
}

}  // namespace
}  // namespace tarn
