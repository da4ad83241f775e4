// SPDX-FileCopyrightText: 2026 Lorvane developers
// SPDX-License-Identifier: MIT
#include "WindowsBitmap.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Our own reader rather than Qt's: QImageReader instantiates every image plug-in and lets each
// look at the bytes even when the format is named, and Qt's BMP handler (like SDL's and
// gdk-pixbuf's) decodes the whole picture at its own size, 196 MB for 7000 × 7000, against an
// allocation limit of 128 MB. Sampling each row as it is read keeps a picture of any size at the
// memory of the one it is shown as. What it accepts and how it colours pixels follow Qt's reader,
// which loaded the day pictures before, so every bitmap that showed still shows the same.

namespace {

constexpr std::uint32_t CoreHeader = 12;
constexpr std::uint32_t InfoHeader = 40;
constexpr std::uint32_t Os2Header = 64;
constexpr std::uint32_t V4Header = 108;
constexpr std::uint32_t V5Header = 124;
constexpr std::uint64_t FileHeader = 14;

constexpr std::uint32_t Rgb = 0;
constexpr std::uint32_t Rle8 = 1;
constexpr std::uint32_t Rle4 = 2;
constexpr std::uint32_t BitFields = 3;

constexpr QRgb MissingColour = 0xff000000; // an index beyond the palette, as Qt draws it

// Reads at given offsets of a file of known size; a read past the end gives what there is.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {
        if (size_ <= WholeReadBytes) {
            whole_ = std::make_unique_for_overwrite<std::uint8_t[]>(size_);
            held_ = Pread(0, whole_.get(), size_);
        }
    }
    std::uint64_t Size() const { return size_; }

    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) const {
        if (!whole_) {
            return Pread(offset, to, count);
        }
        if (offset >= held_) {
            return 0;
        }
        const auto got = static_cast<std::size_t>(std::min<std::uint64_t>(count, held_ - offset));
        std::memcpy(to, whole_.get() + offset, got);
        return got;
    }

    // The count bytes from offset on where the file was read whole and holds them; else null.
    const std::uint8_t* Held(std::uint64_t offset, std::size_t count) const {
        return whole_ && offset <= held_ && count <= held_ - offset ? whole_.get() + offset
                                                                    : nullptr;
    }

private:
    std::size_t Pread(std::uint64_t offset, std::uint8_t* to, std::size_t count) const {
        std::size_t got = 0;
        while (got < count && offset + got < size_) {
            const ssize_t n = pread(fd_, to + got, count - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    int fd_;
    std::uint64_t size_;
    std::unique_ptr<std::uint8_t[]> whole_; // the file's first held_ bytes, when read whole
    std::uint64_t held_ = 0;
};

// The file's bytes from one offset on, one at a time, for the run-length codes.
class ByteStream {
public:
    ByteStream(const FileBytes& file, std::uint64_t offset) : file_(file), next_(offset) {}

    bool Get(std::uint8_t& byte) {
        if (at_ == filled_) {
            filled_ = file_.ReadAt(next_, buffer_.data(), buffer_.size());
            next_ += filled_;
            at_ = 0;
            if (filled_ == 0) {
                return false;
            }
        }
        byte = buffer_[at_++];
        return true;
    }

    void Skip(std::uint64_t count) {
        const std::uint64_t buffered = filled_ - at_;
        if (count <= buffered) {
            at_ += static_cast<std::size_t>(count);
            return;
        }
        next_ += count - buffered;
        at_ = filled_ = 0;
    }

    // At least count bytes from the next one on, read ahead where the buffer has fewer; null
    // where the file ends first. Nothing is taken until Take.
    const std::uint8_t* Peek(std::size_t count) {
        if (filled_ - at_ < count) {
            const std::size_t kept = filled_ - at_;
            std::memmove(buffer_.data(), buffer_.data() + at_, kept);
            const std::size_t got =
                file_.ReadAt(next_, buffer_.data() + kept, buffer_.size() - kept);
            next_ += got;
            at_ = 0;
            filled_ = kept + got;
            if (filled_ < count) {
                return nullptr;
            }
        }
        return buffer_.data() + at_;
    }

    void Take(std::size_t count) { at_ += count; }

    // A missing byte reads as 0, as a truncated run ends in nothing.
    std::uint8_t GetOr0() {
        std::uint8_t byte = 0;
        Get(byte);
        return byte;
    }

private:
    const FileBytes& file_;
    std::uint64_t next_;
    std::array<std::uint8_t, 65536> buffer_{};
    std::size_t filled_ = 0;
    std::size_t at_ = 0;
};

// One row's bytes through a small window, for rows that may be far wider than what is shown. The
// window is kept from row to row, unfilled: only what a read puts in it is looked at.
class RowWindow {
public:
    RowWindow(const FileBytes& file, std::uint64_t rowBytes) : file_(file), rowBytes_(rowBytes) {}

    void MoveTo(std::uint64_t rowOffset) {
        row_ = rowOffset;
        start_ = 0;
        filled_ = 0;
    }

    std::uint8_t At(std::uint64_t index) {
        if (index < start_ || index >= start_ + filled_) {
            start_ = index;
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer_.size(), rowBytes_ - index));
            filled_ = file_.ReadAt(row_ + index, buffer_.data(), wanted);
            if (filled_ == 0) {
                return 0; // a truncated file ends in nothing
            }
        }
        return buffer_[index - start_];
    }

    // The row's first count bytes, read at once, where the window can hold them and the file has
    // them all; otherwise null.
    const std::uint8_t* Whole(std::size_t count) {
        if (count > buffer_.size()) {
            return nullptr;
        }
        start_ = 0;
        filled_ = file_.ReadAt(row_, buffer_.data(), count);
        return filled_ == count ? buffer_.data() : nullptr;
    }

    // The count bytes from index on, where the row has them all; otherwise null.
    const std::uint8_t* Span(std::uint64_t index, std::size_t count) {
        if (index < start_ || index + count > start_ + filled_) {
            At(index);
            if (index + count > start_ + filled_) {
                return nullptr;
            }
        }
        return buffer_.data() + (index - start_);
    }

private:
    const FileBytes& file_;
    std::uint64_t rowBytes_;
    std::uint64_t row_ = 0;
    std::array<std::uint8_t, 16384> buffer_;
    std::uint64_t start_ = 0;
    std::size_t filled_ = 0;
};

std::uint32_t Le(const std::uint8_t* p, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        v = (v << 8) | p[i];
    }
    return v;
}

// How a bit field's value becomes an 8-bit component: the field is shifted down to its lowest
// bit, a field wider than 8 bits to its 8 highest, and its largest value is stretched to 255, the
// rest in proportion and rounded, so that white stays white. (Qt's reader multiplied a 5-bit
// field by 8, which made white (248, 248, 248) and every colour up to 7 levels too dark.) The
// components of every field value are worked out once, not for every pixel.
struct Channel {
    std::uint32_t Mask = 0;
    int Shift = 0;
    std::array<std::uint8_t, 256> Component{};

    static Channel Of(std::uint32_t mask) {
        Channel c;
        c.Mask = mask;
        std::uint32_t v = mask;
        while (v >= 0x100 || (v != 0 && (v & 1) == 0)) {
            ++c.Shift;
            v >>= 1;
        }
        for (std::uint32_t field = 0; v != 0 && field <= v; ++field) {
            c.Component[field] = static_cast<std::uint8_t>((field * 255 + v / 2) / v);
        }
        return c;
    }

    std::uint32_t Of8(std::uint32_t pixel) const { return Component[(pixel & Mask) >> Shift]; }
};

struct Header {
    std::uint32_t Size = 0;
    std::uint64_t Width = 0;
    std::uint64_t Height = 0;
    bool TopDown = false;
    int Bits = 0;
    std::uint32_t Compression = Rgb;
    std::uint32_t ColoursUsed = 0;
    std::uint64_t DataOffset = 0;
};

// Where the pixels of one shown row or column come from: the nearest source pixel to its
// centre.
struct Sampling {
    std::uint64_t Source = 1;
    std::uint64_t Shown = 1;

    std::uint64_t SourceOf(std::uint64_t shown) const {
        return (2 * shown + 1) * Source / (2 * Shown);
    }
};

class Decoder {
public:
    Decoder(const FileBytes& file, const Header& header, std::vector<QRgb> palette,
            std::array<Channel, 4> channels, bool alpha, QSize atMost)
        : file_(file), h_(header), palette_(std::move(palette)), channels_(channels),
          alpha_(alpha) {
        colours_.fill(MissingColour);
        std::copy_n(palette_.begin(), std::min(palette_.size(), colours_.size()), colours_.begin());
        // Red, green and blue each a whole byte where an RGB32 pixel has it: the pixel is its
        // own colour.
        const auto byteAt = [](const Channel& c, int shift) {
            return c.Mask == 0xffU << shift && c.Shift == shift;
        };
        rgb32_ = !alpha_ && byteAt(channels_[0], 16) && byteAt(channels_[1], 8) &&
                 byteAt(channels_[2], 0);
        columns_ = {h_.Width,
                    std::min<std::uint64_t>(h_.Width, static_cast<std::uint64_t>(atMost.width()))};
        rows_ = {h_.Height,
                 std::min<std::uint64_t>(h_.Height, static_cast<std::uint64_t>(atMost.height()))};
        rowBytes_ = (h_.Width * static_cast<std::uint64_t>(h_.Bits) + 31) / 32 * 4;
    }

    std::optional<QImage> Decode() {
        image_ = QImage(static_cast<int>(columns_.Shown), static_cast<int>(rows_.Shown),
                        alpha_ ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image_.isNull()) {
            return std::nullopt;
        }
        if (h_.Compression == Rle4 || h_.Compression == Rle8) {
            // What the codes never reach keeps the first colour.
            image_.fill(Colour(0));
            DecodeRunLengths();
        } else {
            DecodeRows();
        }
        return image_;
    }

private:
    QRgb Colour(std::uint32_t index) const {
        return index < palette_.size() ? palette_[index] : MissingColour;
    }

    QRgb Direct(std::uint32_t pixel) const {
        const QRgb rgb = qRgb(static_cast<int>(channels_[0].Of8(pixel)),
                              static_cast<int>(channels_[1].Of8(pixel)),
                              static_cast<int>(channels_[2].Of8(pixel)));
        return alpha_ ? qRgba(qRed(rgb), qGreen(rgb), qBlue(rgb),
                              static_cast<int>(channels_[3].Of8(pixel)))
                      : rgb;
    }

    // A source row in the file's order: the first row stored is the bottom one unless the
    // picture is stored top-down.
    std::uint64_t ShownRowOf(std::uint64_t fileRow) const {
        return h_.TopDown ? fileRow : h_.Height - 1 - fileRow;
    }

    void DecodeRows() {
        FindShownColumns();
        RowWindow row(file_, rowBytes_);
        // The bytes of a row's pixels, without its padding.
        const auto pixelBytes =
            static_cast<std::size_t>((h_.Width * static_cast<std::uint64_t>(h_.Bits) + 7) / 8);
        for (std::uint64_t y = 0; y < rows_.Shown; ++y) {
            const std::uint64_t sourceRow = rows_.SourceOf(y);
            const std::uint64_t fileRow = h_.TopDown ? sourceRow : h_.Height - 1 - sourceRow;
            const std::uint64_t rowOffset = h_.DataOffset + fileRow * rowBytes_;
            auto* out = reinterpret_cast<QRgb*>(image_.scanLine(static_cast<int>(y)));
            const std::uint8_t* whole = file_.Held(rowOffset, pixelBytes);
            row.MoveTo(rowOffset);
            if (whole == nullptr) {
                whole = row.Whole(pixelBytes);
            }
            if (whole != nullptr) {
                ConvertRow(whole, out);
            } else {
                ConvertRowByBytes(row, out);
            }
        }
    }

    // A row whose pixels are all at hand: one look-up or a few shifts a pixel.
    void ConvertRow(const std::uint8_t* row, QRgb* out) const {
        switch (h_.Bits) {
        case 1:
        case 4: {
            const auto bits = static_cast<unsigned>(h_.Bits);
            const unsigned mask = (1U << bits) - 1;
            EachShownColumn(out, [&](std::uint64_t sx) {
                const std::uint64_t bit = sx * bits;
                return colours_[(row[bit / 8] >> (8 - bits - bit % 8)) & mask];
            });
            return;
        }
        case 8:
            EachShownColumn(out, [&](std::uint64_t sx) { return colours_[row[sx]]; });
            return;
        case 16:
            EachShownColumn(out, [&](std::uint64_t sx) { return Direct(Le(row + 2 * sx, 2)); });
            return;
        default: {
            const std::size_t bytes = h_.Bits == 24 ? 3 : 4;
            if (rgb32_) {
                EachShownColumn(out, [&](std::uint64_t sx) -> QRgb {
                    const std::uint8_t* p = row + bytes * sx;
                    return 0xff000000U | static_cast<QRgb>(p[2]) << 16 |
                           static_cast<QRgb>(p[1]) << 8 | p[0];
                });
            } else {
                EachShownColumn(out, [&](std::uint64_t sx) {
                    return Direct(Le(row + bytes * sx, static_cast<int>(bytes)));
                });
            }
            return;
        }
        }
    }

    // Each shown column's pixel from its source column, which is the same column when the
    // picture is not sampled across.
    template <typename PixelOf> void EachShownColumn(QRgb* out, PixelOf pixelOf) const {
        const std::size_t shown = columnSource_.size();
        if (columns_.Shown == columns_.Source) {
            for (std::size_t x = 0; x < shown; ++x) {
                out[x] = pixelOf(x);
            }
        } else {
            for (std::size_t x = 0; x < shown; ++x) {
                out[x] = pixelOf(columnSource_[x]);
            }
        }
    }

    // A row that is wider than the window, or cut by the end of a truncated file: each pixel's
    // bytes as the window has them, a byte past the file's end 0.
    void ConvertRowByBytes(RowWindow& row, QRgb* out) const {
        for (std::size_t x = 0; x < columnSource_.size(); ++x) {
            const std::uint64_t sx = columnSource_[x];
            if (h_.Bits < 8) {
                const std::uint64_t bit = sx * static_cast<std::uint64_t>(h_.Bits);
                const std::uint8_t byte = row.At(bit / 8);
                const int shift = 8 - h_.Bits - static_cast<int>(bit % 8);
                out[x] = Colour((byte >> shift) & ((1U << h_.Bits) - 1));
            } else if (h_.Bits == 8) {
                out[x] = Colour(row.At(sx));
            } else {
                const int bytes = h_.Bits / 8;
                const std::uint64_t at = sx * static_cast<std::uint64_t>(bytes);
                if (const std::uint8_t* whole = row.Span(at, static_cast<std::size_t>(bytes))) {
                    out[x] = Direct(Le(whole, bytes));
                    continue;
                }
                // A pixel cut by the window's end, or by the end of a truncated file.
                std::array<std::uint8_t, 4> p{};
                for (int i = 0; i < bytes; ++i) {
                    p[static_cast<std::size_t>(i)] = row.At(at + static_cast<unsigned>(i));
                }
                out[x] = Direct(Le(p.data(), bytes));
            }
        }
    }

    // The source column of each shown column, found once for all rows.
    void FindShownColumns() {
        columnSource_.reserve(columns_.Shown);
        for (std::uint64_t c = 0; c < columns_.Shown; ++c) {
            columnSource_.push_back(columns_.SourceOf(c));
        }
    }

    // Where the run codes stand: the source pixel they have reached and, once a run falls in its
    // row, whether that row is shown. The codes go through the rows in the file's order and along
    // each row from the left, so both look-ups move forward over the shown rows and columns,
    // found once, and never divide: a few bytes of codes may cover a row of millions, and what a
    // run costs is the pixels it shows.
    struct RunCursor {
        std::uint64_t Row = UINT64_MAX; // the file row of Out
        QRgb* Out = nullptr;            // its shown row, or null when it is not shown
        std::size_t NextRowPlan = 0;    // the first entry of rowPlan_ at or after Row
        std::size_t Column = 0;         // the first shown column at or after the last run
    };

    // The shown row of a file row, or null when the row is not shown.
    QRgb* RowOut(RunCursor& at, std::uint64_t fileRow) {
        if (fileRow != at.Row) {
            at.Row = fileRow;
            while (at.NextRowPlan < rowPlan_.size() && rowPlan_[at.NextRowPlan].first < fileRow) {
                ++at.NextRowPlan;
            }
            at.Out = at.NextRowPlan < rowPlan_.size() && rowPlan_[at.NextRowPlan].first == fileRow
                         ? reinterpret_cast<QRgb*>(
                               image_.scanLine(static_cast<int>(rowPlan_[at.NextRowPlan].second)))
                         : nullptr;
        }
        return at.Out;
    }

    template <typename IndexOf>
    void PutRun(RunCursor& at, std::uint64_t x, std::uint64_t n, IndexOf indexOf) {
        if (n == 0 || at.Out == nullptr) {
            return;
        }
        std::size_t s = at.Column;
        while (s > 0 && columnSource_[s - 1] >= x) {
            --s;
        }
        while (s < columnSource_.size() && columnSource_[s] < x) {
            ++s;
        }
        const std::uint64_t end = std::min(x + n, h_.Width);
        for (; s < columnSource_.size() && columnSource_[s] < end; ++s) {
            at.Out[s] = Colour(indexOf(columnSource_[s] - x));
        }
        at.Column = s;
    }

    // The run-length codes: a count and a value repeat the value; 0 0 ends a row, 0 1 the
    // picture, 0 2 dx dy moves on; 0 n gives n values as they are, padded to a 16-bit word.
    // Runs are cut at the row's end, as Qt's reader cuts them.
    void DecodeRunLengths() {
        const bool four = h_.Compression == Rle4;
        ByteStream in(file_, h_.DataOffset);
        std::uint64_t x = 0;
        std::uint64_t y = 0;
        std::uint8_t count = 0;
        std::array<std::uint8_t, 255> given{};
        RunCursor at;
        FindShownColumns();
        for (std::uint64_t r = 0; r < rows_.Shown; ++r) {
            rowPlan_.emplace_back(ShownRowOf(rows_.SourceOf(r)), r);
        }
        std::sort(rowPlan_.begin(), rowPlan_.end());
        while (y < h_.Height) {
            if (RowOut(at, y) == nullptr) {
                PassOverHiddenRow(in, x, four);
            }
            if (!in.Get(count)) {
                break;
            }
            if (count != 0) {
                const std::uint8_t value = in.GetOr0();
                const std::uint64_t n = std::min<std::uint64_t>(count, h_.Width - x);
                RowOut(at, y);
                PutRun(at, x, n, [four, value](std::uint64_t i) -> std::uint32_t {
                    return four ? ((i % 2 == 0) ? value >> 4 : value & 0x0f) : value;
                });
                x += n;
                continue;
            }
            std::uint8_t code = 0;
            if (!in.Get(code) || code == 1) {
                return;
            }
            if (code == 0) {
                x = 0;
                ++y;
            } else if (code == 2) {
                x += in.GetOr0();
                y += in.GetOr0();
                x = std::min(x, h_.Width - 1);
                y = std::min(y, h_.Height - 1);
            } else {
                const std::uint64_t n = std::min<std::uint64_t>(code, h_.Width - x);
                // The values of a row that is not shown are passed over unread.
                const std::uint64_t bytesRead = four ? (n + 1) / 2 : n;
                if (RowOut(at, y) == nullptr) {
                    in.Skip(bytesRead);
                } else if (const std::uint8_t* values = in.Peek(bytesRead)) {
                    std::memcpy(given.data(), values, bytesRead);
                    in.Take(bytesRead);
                } else {
                    for (std::uint64_t i = 0; i < bytesRead; ++i) {
                        given[i] = in.GetOr0();
                    }
                }
                PutRun(at, x, n, [four, &given](std::uint64_t i) -> std::uint32_t {
                    if (!four) {
                        return given[i];
                    }
                    const std::uint8_t byte = given[i / 2];
                    return (i % 2 == 0) ? byte >> 4 : byte & 0x0f;
                });
                if (bytesRead % 2 != 0) {
                    in.GetOr0();
                }
                x += n;
            }
        }
    }

    // The runs of a row that is not shown, passed over where they lie in the buffer: only where
    // they end matters, and the column they reach, at which longer runs are cut as below. A
    // picture given pixel by pixel is nearly all such rows. Stops before the first code that ends
    // the row or the picture, moves, or is cut off by the file's end, which the caller reads.
    void PassOverHiddenRow(ByteStream& in, std::uint64_t& x, bool four) const {
        for (;;) {
            const std::uint8_t* code = in.Peek(2);
            if (code == nullptr) {
                return;
            }
            if (code[0] != 0) {
                x += std::min<std::uint64_t>(code[0], h_.Width - x);
                in.Take(2);
                continue;
            }
            if (code[1] <= 2) {
                return;
            }
            const std::uint64_t n = std::min<std::uint64_t>(code[1], h_.Width - x);
            const std::uint64_t bytesRead = four ? (n + 1) / 2 : n;
            const auto length = static_cast<std::size_t>(2 + bytesRead + bytesRead % 2);
            if (in.Peek(length) == nullptr) {
                return;
            }
            in.Take(length);
            x += n;
        }
    }

    const FileBytes& file_;
    Header h_;
    std::vector<QRgb> palette_;
    std::array<Channel, 4> channels_;
    bool alpha_;
    std::array<QRgb, 256> colours_{}; // the palette, and MissingColour beyond it
    bool rgb32_ = false;
    Sampling columns_;
    Sampling rows_;
    std::uint64_t rowBytes_ = 0;
    QImage image_;
    std::vector<std::uint64_t> columnSource_;                      // of each shown column
    std::vector<std::pair<std::uint64_t, std::uint64_t>> rowPlan_; // file row, shown row
};

} // namespace

std::optional<QImage> ReadWindowsBitmap(int fd, QSize atMost) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uint64_t>(st.st_size) > MaxBitmapBytes || atMost.isEmpty()) {
        return std::nullopt;
    }
    const FileBytes file(fd, static_cast<std::uint64_t>(st.st_size));

    std::array<std::uint8_t, FileHeader + V5Header> head{};
    const std::size_t got = file.ReadAt(0, head.data(), head.size());
    if (got < FileHeader + 4 || head[0] != 'B' || head[1] != 'M') {
        return std::nullopt;
    }
    const std::uint8_t* info = head.data() + FileHeader;
    Header h;
    h.Size = Le(info, 4);
    std::int64_t width = 0;
    std::int64_t height = 0;
    int planes = 0;
    const bool core =
        h.Size != InfoHeader && h.Size != Os2Header && h.Size != V4Header && h.Size != V5Header;
    if (core) {
        // Qt reads every header of a size it does not know as the OS/2 1.x one.
        if (got < FileHeader + CoreHeader) {
            return std::nullopt;
        }
        width = static_cast<std::int16_t>(Le(info + 4, 2));
        height = static_cast<std::int16_t>(Le(info + 6, 2));
        planes = static_cast<int>(Le(info + 8, 2));
        h.Bits = static_cast<int>(Le(info + 10, 2));
    } else {
        if (got < FileHeader + h.Size) {
            return std::nullopt;
        }
        width = static_cast<std::int32_t>(Le(info + 4, 4));
        height = static_cast<std::int32_t>(Le(info + 8, 4));
        planes = static_cast<int>(Le(info + 12, 2));
        h.Bits = static_cast<int>(Le(info + 14, 2));
        h.Compression = Le(info + 16, 4);
        h.ColoursUsed = Le(info + 32, 4);
    }

    const int bits = h.Bits;
    if ((bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) ||
        planes != 1) {
        return std::nullopt;
    }
    const std::uint32_t comp = h.Compression;
    if (!(comp == Rgb || (comp == Rle4 && bits == 4) || (comp == Rle8 && bits == 8) ||
          (comp == BitFields && (bits == 16 || bits == 32)))) {
        return std::nullopt;
    }
    if (width <= 0 || height == 0 || height == INT32_MIN) {
        return std::nullopt;
    }
    h.Width = static_cast<std::uint64_t>(width);
    h.TopDown = height < 0;
    h.Height = static_cast<std::uint64_t>(height < 0 ? -height : height);
    const std::uint64_t rowBytes = (h.Width * static_cast<std::uint64_t>(bits) + 31) / 32 * 4;
    if (rowBytes > MaxBitmapBytes || h.Height > MaxBitmapBytes / rowBytes) {
        return std::nullopt;
    }

    // The palette, or the bit fields, follow the information header.
    std::uint64_t next = FileHeader + (core ? CoreHeader : h.Size);
    std::vector<QRgb> palette;
    std::array<Channel, 4> channels{};
    bool alpha = false;
    if (bits <= 8) {
        const std::uint32_t colours = h.ColoursUsed != 0 ? h.ColoursUsed : 1U << bits;
        if (colours > 256) {
            return std::nullopt;
        }
        const std::size_t entry = core ? 3 : 4;
        std::vector<std::uint8_t> table(colours * entry);
        if (file.ReadAt(next, table.data(), table.size()) != table.size()) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < colours; ++i) {
            const std::uint8_t* e = table.data() + i * entry;
            palette.push_back(qRgb(e[2], e[1], e[0]));
        }
        next += table.size();
    } else if (comp == BitFields) {
        std::array<std::uint8_t, 16> masks{};
        if (h.Size >= V4Header) {
            std::copy_n(info + InfoHeader, masks.size(), masks.begin());
            alpha = Le(masks.data() + 12, 4) != 0;
        } else {
            if (file.ReadAt(next, masks.data(), 12) != 12) {
                return std::nullopt;
            }
            next += 12;
        }
        for (std::size_t i = 0; i < 4; ++i) {
            channels[i] = Channel::Of(Le(masks.data() + 4 * i, 4));
        }
    } else if (bits == 16) {
        channels = {Channel::Of(0x7c00), Channel::Of(0x03e0), Channel::Of(0x001f), Channel{}};
    } else {
        channels = {Channel::Of(0xff0000), Channel::Of(0xff00), Channel::Of(0xff), Channel{}};
    }
    // An offset that points back into the headers is ignored, as Qt ignores it.
    const std::uint64_t offset = Le(head.data() + 10, 4);
    h.DataOffset = std::max(offset, next);
    if (h.DataOffset >= file.Size()) {
        return std::nullopt;
    }
    return Decoder(file, h, std::move(palette), channels, alpha, atMost).Decode();
}
