// The generated Wireshark dissector read by tshark: for every packet of a pcap capture it
// gives the pieces and field values the core decoder gives for the same bytes. Once on a
// capture made in the test with every kind of piece, once on tarn-sim traffic captured by
// tarn-frame monitor send.

#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

#include "document/frame_file.h"
#include "e2e/monitor_e2e.h"
#include "e2e/tool_fixture.h"
#include "monitor/capture_buffer.h"
#include "monitor/capture_export.h"
#include "monitor/frame_decoder.h"
#include "monitor/pcap_file.h"
#include "monitor/wireshark_dissector.h"
#include "seams/silent_ui.h"
#include "support/frame_specs.h"

namespace tarn::e2e {
namespace {

using test::bytesOf;
using test::FrameSpec;
using test::putFrame;

std::string hex(std::span<const std::uint8_t> bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

// The tshark columns compared, in order; the array fields are added per document.
const QStringList kColumns = {"tarn.frame",  "tarn.status", "tarn.record",   "tarn.header",
                              "tarn.const",  "tarn.tail",   "tarn.bcc",      "tarn.bcc.value",
                              "tarn.extra",  "tarn.near",   "tarn.expected", "tarn.response",
                              "tarn.noframe"};

// Every column: the fixed ones, then each array's field and its value's.
QStringList columnsFor(const QStringList& arrays) {
    QStringList all = kColumns;
    for (const QString& a : arrays) {
        all << a << a + ".value";
    }
    return all;
}

// What tshark prints for one packet, as the core decoder reads the packet's bytes: each
// column's values in the order the pieces and their fields come, joined by ",".
std::vector<std::string> expectedColumns(const FrameDocument& doc, const QStringList& arrays,
                                         std::span<const std::uint8_t> packet) {
    const QStringList all = columnsFor(arrays);
    std::vector<std::vector<std::string>> values(static_cast<std::size_t>(all.size()));
    auto put = [&](const QString& column, std::string value) {
        values[static_cast<std::size_t>(all.indexOf(column))].push_back(std::move(value));
    };
    FrameDecoder decoder(doc);
    for (const DecodedFrame& d : decoder.advance(packet, true)) {
        if (!d.matched()) {
            put("tarn.frame", "no frame");
            put("tarn.status", "no frame");
            put("tarn.noframe", hex(packet.subspan(d.offset, d.length)));
            continue;
        }
        put("tarn.frame", d.name);
        put("tarn.status", std::string(pieceKindName(d.kind)));
        put("tarn.record", std::to_string(d.record));
        if (d.kind == PieceKind::Near) {
            put("tarn.near", std::to_string(d.nearAt));
            if (d.expected) {
                char text[8];
                std::snprintf(text, sizeof text, "0x%02x", static_cast<unsigned>(*d.expected));
                put("tarn.expected", text);
            }
        }
        for (const DecodedField& f : decoder.fields(d, packet)) {
            if (f.kind == FieldKind::Response) {
                put("tarn.response", f.response);
                continue;
            }
            if (f.bytes.empty()) {
                continue;  // a field the piece does not reach is only named in the tree
            }
            switch (f.kind) {
                case FieldKind::Header:
                    put("tarn.header", hex(f.bytes));
                    break;
                case FieldKind::Constant:
                    put("tarn.const", hex(f.bytes));
                    break;
                case FieldKind::Tail:
                    put("tarn.tail", hex(f.bytes));
                    break;
                case FieldKind::Extra:
                    put("tarn.extra", hex(f.bytes));
                    break;
                case FieldKind::Bcc:
                    put("tarn.bcc", hex(f.bytes));
                    if (!f.value.empty()) {
                        put("tarn.bcc.value", hex(f.value));
                    }
                    break;
                case FieldKind::Array: {
                    const QString field = QString::fromStdString(arrayFieldName(f.name));
                    put(field, hex(f.bytes));
                    if (!f.value.empty()) {
                        put(field + ".value", hex(f.value));
                    }
                    break;
                }
                case FieldKind::Response:
                    break;
            }
        }
    }
    std::vector<std::string> out;
    for (const auto& list : values) {
        std::string joined;
        for (std::size_t k = 0; k < list.size(); ++k) {
            joined += (k == 0 ? "" : ",") + list[k];
        }
        out.push_back(joined);
    }
    return out;
}

class WiresharkTest : public ToolTest {
  protected:
    void SetUp() override {
        tshark = QStandardPaths::findExecutable("tshark");
        ASSERT_FALSE(tshark.isEmpty()) << "tshark missing: run scripts/install-deps.sh";
    }

    // tshark's columns for every packet of `pcap`, read with the dissector of `frames`.
    std::vector<std::vector<std::string>> tsharkColumns(const QString& frames, const QString& pcap,
                                                        const QStringList& arrays) {
        ToolResult made = runTool({"dissector", frames, "-o", path("tarn_frames.lua")}, dir.path());
        EXPECT_EQ(made.exitCode, 0) << made.err;
        QStringList args = {"-n",     "-X",          "lua_script:" + path("tarn_frames.lua"),
                            "-r",     pcap,          "-T",
                            "fields", "-E",          "separator=/t",
                            "-E",     "occurrence=a"};
        for (const QString& column : columnsFor(arrays)) {
            args << "-e" << column;
        }
        QProcess p;
        p.start(tshark, args);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0);
        // tshark as root warns on stderr; its words are not looked at.
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        std::vector<std::vector<std::string>> rows;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
            std::vector<std::string> row;
            for (const QString& cell : line.split('\t')) {
                row.push_back(cell.toStdString());
            }
            row.resize(static_cast<std::size_t>(columnsFor(arrays).size()));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // Every packet of `pcap` read by tshark as the core decoder reads it.
    void expectSameAsTheDecoder(const FrameDocument& doc, const QString& frames,
                                const QString& pcap, const QStringList& arrays,
                                std::size_t& packets) {
        std::string why;
        const auto read = readPcapFile(pcap.toStdString(), why);
        ASSERT_TRUE(read) << why;
        const auto rows = tsharkColumns(frames, pcap, arrays);
        ASSERT_EQ(rows.size(), read->packets.size());
        for (std::size_t k = 0; k < rows.size(); ++k) {
            EXPECT_EQ(rows[k], expectedColumns(doc, arrays, read->packets[k].bytes))
                << "packet " << k + 1 << ": "
                << std::string(read->packets[k].bytes.begin(), read->packets[k].bytes.end());
        }
        packets = rows.size();
    }

    QString tshark;
};

TEST_F(WiresharkTest, EveryKindOfPieceReadsAsTheDecoderReadsIt) {
    Documents docs;
    resetDocument(docs);
    copySavedToWorking(docs);
    FrameDocument& doc = docs.working;
    putFrame(doc, 0, {"ACK", 1, "[ACK]", {}, ""});
    putFrame(doc, 3,
             {"POLL",
              1,
              "[STX][P]",
              {{SegmentKind::ConstAscii, "AB"}, {SegmentKind::ArrayConvert, "SD1", 2}},
              "[ETX][BCC]"});
    putFrame(doc, 5,
             {"DATA",
              2,
              "[STX][D]",
              {{SegmentKind::ArrayNone, "RD 1", 3}, {SegmentKind::ConstHex, "1E"}},
              "[CR][BCC][LF]",
              2,
              2,
              "ACK"});
    putFrame(doc, 6, {"DATX", 2, "[STX][D][X]", {{SegmentKind::ArrayNone, "frame", 1}}, "[CR]"});
    SilentUi ui;
    ASSERT_TRUE(saveFrameFileAt(path("doc.frm"), docs, 0, ui));

    // One chunk per piece, far apart, so that every piece is a packet of its own; and one
    // chunk of two frames back to back with a stray byte, read as one packet.
    const std::vector<std::string> chunks = {
        "\x02PAB0102\x03"
        "3F",  // a frame
        "\x02PAC0102\x03"
        "3F",  // near: a constant differs
        "\x02PAB01g2\x03"
        "3f",  // a Convert array with a character that is no hex digit
        "\x02"
        "Dxyz\x1E\r\x55\n",  // a None array, a hex constant, a BCC between tail bytes
        "\x02PAB01020\x03"
        "3F",  // near, one byte too long
        "\x02"
        "DX9\r\x06",  // the longer header, and ACK after it
        "zz",         // no frame
        "\x02PAB01",  // cut off by the end of the capture
    };
    CaptureBuffer buffer;
    std::uint64_t at = 1'000'000;
    for (const std::string& c : chunks) {
        buffer.store(bytesOf(c), at);
        at += 1'000'000;
    }
    buffer.setWallOffset(1'700'000'000'000'000);
    ExportOptions o;
    o.line = {9600, 10};
    ASSERT_TRUE(saveCapture(path("all.pcap"), buffer, CaptureFormat::Pcap, o, ui));

    std::size_t packets = 0;
    expectSameAsTheDecoder(doc, path("doc.frm"), path("all.pcap"),
                           {"tarn.SD1", "tarn.RD_1", "tarn.array_frame"}, packets);
    EXPECT_EQ(packets, chunks.size());
}

TEST_F(WiresharkTest, SimulatorTrafficCapturedAsPcapReadsAsTheDecoderReadsIt) {
    Documents docs;
    ASSERT_TRUE(saveTrafficFrameFile(path("traffic.frm"), docs));

    startSim({"--stream=20", "--pace", "38400"});
    ToolResult r = tool({"monitor", "send", "--seconds", "0.8", "-o", path("traffic.pcap"),
                         "--save-format", "pcap", "--frames", path("traffic.frm")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::size_t packets = 0;
    expectSameAsTheDecoder(docs.working, path("traffic.frm"), path("traffic.pcap"),
                           {"tarn.RD1", "tarn.RD2", "tarn.RD3"}, packets);
    EXPECT_GE(packets, 20u);

    // Most packets are one whole frame, and its fields are the generated ones.
    ToolResult decoded = runTool(
        {"decode", path("traffic.pcap"), "--frames", path("traffic.frm"), "--format", "csv"},
        dir.path());
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_NE(decoded.out.find(",\"TRAFFIC\",\"frame\",\"RD1 \xC3\x97"
                               "1 Convert: 2 bytes\","),
              std::string::npos)
        << decoded.out.substr(0, 800);
    EXPECT_NE(decoded.out.find(",30 30,\"= 0x00\"\n"), std::string::npos);
}

}  // namespace
}  // namespace tarn::e2e
