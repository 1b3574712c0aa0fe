#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class QIODevice;

namespace tv {

// An error met while reading or writing a database file or another of the
// program's binary files. what() is the plain reason ("Stream Size Exceeded");
// the block and the byte offset say where it happened.
class TFileFormatError : public std::runtime_error
{
public:
    TFileFormatError(const std::string& reason, std::string block, std::int64_t offset);

    const std::string& block() const { return m_block; }
    std::int64_t offset() const { return m_offset; }
    // "Stream Size Exceeded (customer block, byte 1234)"
    std::string describe() const;

private:
    std::string m_block;
    std::int64_t m_offset;
};

inline constexpr const char* kStreamSizeExceeded = "Stream Size Exceeded";

// Limits of counted strings, as the file's readers have always enforced them.
inline constexpr std::int32_t kRecordStringLimit = 1000000; // customer, application, history, bug, text lists
inline constexpr std::int32_t kAuthorStringLimit = 10000;   // author profile, key generator path
inline constexpr std::int32_t kNotesLimit = 100000;         // General Notes: at most 99,999 bytes

// Reads the field encodings of the database file from a device or from memory.
// Every read first checks the end-of-data guard, so a cut-off file fails at the
// first missing value and never reads past the end.
class TStreamReader
{
public:
    explicit TStreamReader(QIODevice& device);
    TStreamReader(const char* data, std::size_t size);
    TStreamReader(const TStreamReader&) = delete;
    TStreamReader& operator=(const TStreamReader&) = delete;

    // Name of the block being read, used in error reports.
    void setBlock(const char* block) { m_block = block; }
    const char* block() const { return m_block; }

    bool atEnd();
    std::int64_t position() const { return m_pos; }

    // Raises "Stream Size Exceeded" when the position has reached the end.
    void guard();

    std::int32_t readInt32();
    bool readFlag();
    std::uint8_t readByte();
    // Counted string: length, then guard, then the bytes. A length below 0 or not
    // below `limit`, or one that runs past the end, fails the read. The text ends
    // at a zero byte should one occur.
    std::string readString(std::int32_t limit = kRecordStringLimit);
    // Reads `length` raw bytes, after the guard.
    std::string readBytes(std::int64_t length);
    // Appends a counted string to `out` (the customer record keeps its texts in one
    // buffer); returns the number of bytes appended.
    std::size_t appendString(std::string& out, std::int32_t limit = kRecordStringLimit);
    // Like readString but a length above 9,999,999 is taken as 100 (application details).
    std::string readDetailsString(std::int32_t limit = kRecordStringLimit);

    [[noreturn]] void fail(const std::string& reason) const;

private:
    bool fill();
    std::size_t available() const { return m_end - m_cur; }
    void readRaw(char* out, std::size_t n);
    std::int32_t readLength(std::int32_t limit, bool detailsRule);
    void appendRaw(std::string& out, std::size_t n);

    QIODevice* m_device = nullptr;
    std::string m_buffer;
    const char* m_cur = nullptr;
    const char* m_end = nullptr;
    std::int64_t m_pos = 0;
    std::int64_t m_size = -1; // total size when known
    const char* m_block = "database";
};

// Where a record's block begins in what a writer wrote (see TStreamWriter::mark).
struct TWriteMark
{
    const void* record; // null ends a run of marked records
    std::size_t offset;
};

// Writes the field encodings into a device, a file descriptor or a memory
// string, buffered.
class TStreamWriter
{
public:
    explicit TStreamWriter(QIODevice& device);
    explicit TStreamWriter(std::string& memory);
    // Writes to an open file descriptor, which stays open.
    static TStreamWriter ToDescriptor(int fd) { return TStreamWriter(fd); }
    ~TStreamWriter();
    TStreamWriter(const TStreamWriter&) = delete;
    TStreamWriter& operator=(const TStreamWriter&) = delete;

    void writeInt32(std::int32_t value);
    void writeFlag(bool value);
    void writeByte(std::uint8_t value);
    // Writes a counted string; a text longer than limit - 1 bytes is cut so that
    // every reader of the format can read the file back.
    void writeString(std::string_view text, std::int32_t limit = kRecordStringLimit);
    void writeBytes(std::string_view bytes);
    // Pushes buffered bytes to the device; raises on a write error.
    void flush();

    // Room for `n` more bytes, for a record that writes itself in one piece;
    // valid until the next write.
    char* extend(std::size_t n)
    {
        std::string& to = m_memory ? *m_memory : m_buffer;
        if (!m_memory && to.size() + n > kWriteChunk && !to.empty())
            flush();
        const std::size_t at = to.size();
        to.resize(at + n);
        return to.data() + at;
    }
    // Bytes written so far.
    std::size_t position() const { return m_memory ? m_memory->size() : m_flushed + m_buffer.size(); }

    // A writer can note where records begin, so that one record's bytes can
    // later be found in the image without reading it.
    void setMarks(std::vector<TWriteMark>* marks) { m_marks = marks; }
    void mark(const void* record)
    {
        if (m_marks)
            m_marks->push_back({record, position()});
    }
    // Marked records still get their marks but not their bytes: an outline of
    // the image, to compare the rest of it with another.
    void setOutline(bool outline) { m_outline = outline; }
    bool outline() const { return m_outline; }

    // A digest of everything a device or descriptor writer has written: equal images give
    // equal digests, so an unchanged database need not be written again.
    std::uint64_t digest() const { return m_digest; }

    static constexpr std::size_t kWriteChunk = 1 << 18;

private:
    explicit TStreamWriter(int fd) : m_fd(fd) { m_buffer.reserve(kWriteChunk); }
    void put(std::string_view bytes);

    QIODevice* m_device = nullptr;
    int m_fd = -1;
    std::string* m_memory = nullptr;
    std::vector<TWriteMark>* m_marks = nullptr;
    std::string m_buffer;
    std::size_t m_flushed = 0;
    std::uint64_t m_digest = 0;
    bool m_outline = false;
};

} // namespace tv
