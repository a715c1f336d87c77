#pragma once

// The frame document: the 24100-byte image that is at once the frame file, the source of
// the download image and the basic-parameter block, and the target of a read from the
// module. Every field is reached through an accessor at its offset; there is no parallel
// copy of the fields, so bytes behind terminators and stale computed fields survive.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "document/byte_image.h"

namespace tarn {

inline constexpr std::size_t kDocumentSize = 24100;
inline constexpr std::size_t kHeaderSize = 36;
inline constexpr std::size_t kRecordSize = 376;
inline constexpr int kRecordCount = 64;
inline constexpr std::size_t kSlotSize = 38;
inline constexpr int kSlotCount = 8;
inline constexpr std::size_t kBccSize = 16;
inline constexpr std::size_t kBasicBlockOffset = 2;
inline constexpr std::size_t kBasicBlockSize = 30;

// Header and tail byte values that are not characters.
inline constexpr std::uint8_t kListEnd = 253;
inline constexpr std::uint8_t kBccMarker = 254;

inline constexpr std::uint16_t kChannel232 = 232;
inline constexpr std::uint16_t kChannel422 = 422;
inline constexpr std::uint16_t kSerialNotSet = 0xFFFF;
inline constexpr std::uint16_t kSlotUnused = 999;

enum class SegmentKind : std::uint16_t {
    Null = 0,
    ConstAscii = 1,
    ArrayConvert = 2,
    ArrayNone = 3,
    ConstHex = 5,
};

// Every kind a stored slot may hold; 4 and 7 exist only while the segment editor builds a
// record and are never stored.
inline constexpr std::array<SegmentKind, 5> kStoredSegmentKinds = {
    SegmentKind::Null, SegmentKind::ConstAscii, SegmentKind::ArrayConvert, SegmentKind::ArrayNone,
    SegmentKind::ConstHex};

namespace detail {

// Shared base of the views: a pointer to the first byte of the viewed block. Byte is
// std::uint8_t for a writable view, const std::uint8_t for a read-only one.
template <typename Byte>
class ViewBase {
  public:
    static constexpr bool kWritable = !std::is_const_v<Byte>;

    explicit ViewBase(Byte* p) : p_(p) {}
    Byte* data() const { return p_; }

  protected:
    std::uint16_t u16(std::size_t off) const { return readU16le(p_ + off); }
    void setU16(std::size_t off, std::uint16_t v) const requires kWritable {
        writeU16le(p_ + off, v);
    }
    template <std::size_t N>
    std::span<Byte, N> field(std::size_t off) const {
        return std::span<Byte, N>(p_ + off, N);
    }

    Byte* p_;
};

}  // namespace detail

// Block check settings of a frame (16 bytes).
template <typename Byte>
class BasicBccView : public detail::ViewBase<Byte> {
    using Base = detail::ViewBase<Byte>;

  public:
    using Base::Base;
    // A writable view reads as a read-only one.
    template <typename Other>
    requires(std::is_const_v<Byte>&& std::is_same_v<Other, std::remove_const_t<Byte>>)
        BasicBccView(const BasicBccView<Other>& other)
        : Base(other.data()) {}
    static constexpr std::size_t kRangeSize = 9;

    std::span<Byte, kBccSize> bytes() const { return this->template field<kBccSize>(0); }
    std::uint8_t rule() const { return this->p_[0]; }
    std::uint8_t maskOp() const { return this->p_[1]; }
    std::uint8_t maskValue() const { return this->p_[2]; }
    std::uint8_t dataType() const { return this->p_[3]; }
    std::span<Byte, kRangeSize> range() const { return this->template field<kRangeSize>(4); }
    std::uint8_t complement() const { return this->p_[13]; }
    std::uint8_t ctrlFlags() const { return this->p_[14]; }
    std::uint8_t reserved() const { return this->p_[15]; }

    void setRule(std::uint8_t v) const requires Base::kWritable { this->p_[0] = v; }
    void setMaskOp(std::uint8_t v) const requires Base::kWritable { this->p_[1] = v; }
    void setMaskValue(std::uint8_t v) const requires Base::kWritable { this->p_[2] = v; }
    void setDataType(std::uint8_t v) const requires Base::kWritable { this->p_[3] = v; }
    void setComplement(std::uint8_t v) const requires Base::kWritable { this->p_[13] = v; }
    void setCtrlFlags(std::uint8_t v) const requires Base::kWritable { this->p_[14] = v; }
};

// One segment slot (38 bytes).
template <typename Byte>
class BasicSlotView : public detail::ViewBase<Byte> {
    using Base = detail::ViewBase<Byte>;

  public:
    using Base::Base;
    // A writable view reads as a read-only one.
    template <typename Other>
    requires(std::is_const_v<Byte>&& std::is_same_v<Other, std::remove_const_t<Byte>>)
        BasicSlotView(const BasicSlotView<Other>& other)
        : Base(other.data()) {}
    static constexpr std::size_t kTextSize = 32;

    std::span<Byte, kSlotSize> bytes() const { return this->template field<kSlotSize>(0); }
    std::uint16_t index() const { return this->u16(0); }
    std::uint16_t kindValue() const { return this->u16(2); }
    SegmentKind kind() const { return static_cast<SegmentKind>(kindValue()); }
    std::span<Byte, kTextSize> textBytes() const { return this->template field<kTextSize>(4); }
    std::string text() const { return readText(textBytes()); }
    std::uint16_t size() const { return this->u16(36); }

    bool isNull() const { return kindValue() == 0; }
    bool isArray() const {
        return kind() == SegmentKind::ArrayConvert || kind() == SegmentKind::ArrayNone;
    }

    void setIndex(std::uint16_t v) const requires Base::kWritable { this->setU16(0, v); }
    void setKind(SegmentKind k) const requires Base::kWritable {
        this->setU16(2, static_cast<std::uint16_t>(k));
    }
    void setKindValue(std::uint16_t v) const requires Base::kWritable { this->setU16(2, v); }
    void setText(std::string_view t) const requires Base::kWritable { writeText(textBytes(), t); }
    void setSize(std::uint16_t v) const requires Base::kWritable { this->setU16(36, v); }
    // A new or cleared slot: index 999, kind Null, size 0, empty text. The text's other bytes
    // keep what they held.
    void clear() const requires Base::kWritable {
        setIndex(kSlotUnused);
        setKind(SegmentKind::Null);
        setSize(0);
        textBytes()[0] = 0;
    }
};

// One frame record (376 bytes).
template <typename Byte>
class BasicRecordView : public detail::ViewBase<Byte> {
    using Base = detail::ViewBase<Byte>;

  public:
    using Base::Base;
    // A writable view reads as a read-only one.
    template <typename Other>
    requires(std::is_const_v<Byte>&& std::is_same_v<Other, std::remove_const_t<Byte>>)
        BasicRecordView(const BasicRecordView<Other>& other)
        : Base(other.data()) {}
    static constexpr std::size_t kNameSize = 16;
    static constexpr std::size_t kListSize = 8;
    static constexpr std::size_t kSlotsOffset = 32;
    static constexpr std::size_t kTailOffset = 336;
    static constexpr std::size_t kBccOffset = 344;
    static constexpr std::size_t kResponseOffset = 360;

    std::span<Byte, kRecordSize> bytes() const { return this->template field<kRecordSize>(0); }
    std::uint16_t txRx() const { return this->u16(0); }
    std::uint16_t nextOffset() const { return this->u16(2); }
    std::span<Byte, kNameSize> nameBytes() const { return this->template field<kNameSize>(4); }
    std::string name() const { return readText(nameBytes()); }
    std::span<Byte, kListSize> header() const { return this->template field<kListSize>(20); }
    std::uint16_t segmentCount() const { return this->u16(28); }
    std::uint16_t arrayCount() const { return this->u16(30); }
    BasicSlotView<Byte> slot(int j) const {
        return BasicSlotView<Byte>(this->p_ + kSlotsOffset +
                                   kSlotSize * static_cast<std::size_t>(j));
    }
    std::span<Byte, kListSize> tail() const { return this->template field<kListSize>(kTailOffset); }
    BasicBccView<Byte> bcc() const { return BasicBccView<Byte>(this->p_ + kBccOffset); }
    std::span<Byte, kNameSize> responseNameBytes() const {
        return this->template field<kNameSize>(kResponseOffset);
    }
    std::string responseName() const { return readText(responseNameBytes()); }

    // A record is a defined frame when its name is not empty.
    bool isDefined() const { return this->p_[4] != 0; }

    void setTxRx(std::uint16_t v) const requires Base::kWritable { this->setU16(0, v); }
    void setNextOffset(std::uint16_t v) const requires Base::kWritable { this->setU16(2, v); }
    void setName(std::string_view t) const requires Base::kWritable { writeText(nameBytes(), t); }
    void setSegmentCount(std::uint16_t v) const requires Base::kWritable { this->setU16(28, v); }
    void setArrayCount(std::uint16_t v) const requires Base::kWritable { this->setU16(30, v); }
    void setResponseName(std::string_view t) const requires Base::kWritable {
        writeText(responseNameBytes(), t);
    }
};

using BccView = BasicBccView<std::uint8_t>;
using ConstBccView = BasicBccView<const std::uint8_t>;
using SlotView = BasicSlotView<std::uint8_t>;
using ConstSlotView = BasicSlotView<const std::uint8_t>;
using RecordView = BasicRecordView<std::uint8_t>;
using ConstRecordView = BasicRecordView<const std::uint8_t>;

// One record's bytes, held apart from a document.
using RecordBytes = std::array<std::uint8_t, kRecordSize>;

class FrameDocument {
  public:
    static constexpr std::size_t kInitCommandSize = 24;
    using Image = std::array<std::uint8_t, kDocumentSize>;

    FrameDocument() { image_.fill(0); }

    Image& image() { return image_; }
    const Image& image() const { return image_; }
    std::uint8_t* data() { return image_.data(); }
    const std::uint8_t* data() const { return image_.data(); }

    std::uint16_t channel() const { return readU16le(data()); }
    std::uint8_t station() const { return image_[2]; }
    std::uint8_t monitorEntry() const { return image_[3]; }
    std::uint16_t lineType() const { return readU16le(data() + 4); }
    std::uint16_t serialSettings() const { return readU16le(data() + 6); }
    std::span<const std::uint8_t, kInitCommandSize> initCommandBytes() const {
        return std::span<const std::uint8_t, kInitCommandSize>(data() + 8, kInitCommandSize);
    }
    std::span<std::uint8_t, kInitCommandSize> initCommandBytes() {
        return std::span<std::uint8_t, kInitCommandSize>(data() + 8, kInitCommandSize);
    }
    std::string initCommand() const { return readText(initCommandBytes()); }
    std::uint16_t imageLength() const { return readU16le(data() + 32); }
    std::uint16_t frameCount() const { return readU16le(data() + 34); }

    void setChannel(std::uint16_t v) { writeU16le(data(), v); }
    void setStation(std::uint8_t v) { image_[2] = v; }
    void setMonitorEntry(std::uint8_t v) { image_[3] = v; }
    void setLineType(std::uint16_t v) { writeU16le(data() + 4, v); }
    void setSerialSettings(std::uint16_t v) { writeU16le(data() + 6, v); }
    void setInitCommand(std::string_view t) { writeText(initCommandBytes(), t); }
    void setImageLength(std::uint16_t v) { writeU16le(data() + 32, v); }
    void setFrameCount(std::uint16_t v) { writeU16le(data() + 34, v); }

    // Bytes 2..31: station up to the end of initCommand, exchanged with the module as is.
    std::span<std::uint8_t, kBasicBlockSize> basicBlock() {
        return std::span<std::uint8_t, kBasicBlockSize>(data() + kBasicBlockOffset,
                                                        kBasicBlockSize);
    }
    std::span<const std::uint8_t, kBasicBlockSize> basicBlock() const {
        return std::span<const std::uint8_t, kBasicBlockSize>(data() + kBasicBlockOffset,
                                                              kBasicBlockSize);
    }

    RecordView record(int i) { return RecordView(data() + recordOffset(i)); }
    ConstRecordView record(int i) const { return ConstRecordView(data() + recordOffset(i)); }

    static constexpr std::size_t recordOffset(int i) {
        return kHeaderSize + kRecordSize * static_cast<std::size_t>(i);
    }

    friend bool operator==(const FrameDocument&, const FrameDocument&) = default;

  private:
    Image image_;
};

// The working copy (edited) and the saved copy (as last created, loaded or saved).
struct Documents {
    FrameDocument saved;
    FrameDocument working;
};

// Writes the new-document defaults into the saved copy.
void resetDocument(Documents& docs);
void copySavedToWorking(Documents& docs);
void copyWorkingToSaved(Documents& docs);
// The change test: true when the working copy equals the saved copy in every compared field.
bool isUnchanged(const Documents& docs);
// Clears record `index` (0..63) of the working copy.
void clearFrame(Documents& docs, int index);
// Writes the values a new document's record holds: Send, no name, header and tail of end
// markers, null slots, the default BCC settings. Other bytes keep their value.
void resetRecord(RecordView r);
// Empties one record with direction `txRx`: no name, header and tail starting with the
// character 0, null slots, rule 1. Every other byte keeps its value.
void clearRecord(RecordView r, std::uint16_t txRx);

}  // namespace tarn
