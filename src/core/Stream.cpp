/*
 * Implements the little-endian field encodings of the reader and the writer. The reader takes
 * bytes from a memory range, or from a QIODevice in 64 KiB chunks. It counts the bytes it consumes
 * so that errors can give an offset, and checks for the end of data before each value; a counted
 * length is tested against its limit and against the known remaining size before any memory is
 * allocated. The writer appends straight to a memory string, or it buffers up to 256 KiB and then
 * pushes the bytes to a descriptor or device, keeping a count and a running digest of everything
 * pushed.
 */
#include "core/Stream.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <functional>
#include <unistd.h>

namespace tv {

namespace {
constexpr std::size_t kChunk = 1 << 16;
}

TFileFormatError::TFileFormatError(const std::string& reason, std::string block, std::int64_t offset)
    : std::runtime_error(reason), m_block(std::move(block)), m_offset(offset)
{
}

std::string TFileFormatError::describe() const
{
    return std::string(what()) + " (" + m_block + " block, byte " + std::to_string(m_offset) + ")";
}

TStreamReader::TStreamReader(QIODevice& device) : m_device(&device)
{
    // For a random-access device the size is the number of bytes left from the current position; a
    // sequential device leaves m_size at -1, so only the guard can catch a cut-off stream.
    if (!device.isSequential())
        m_size = device.size() - device.pos();
}

// The whole range serves as the first and only buffer; fill never adds to it.
TStreamReader::TStreamReader(const char* data, std::size_t size)
    : m_cur(data), m_end(data + size), m_size(static_cast<std::int64_t>(size))
{
}

void TStreamReader::fail(const std::string& reason) const
{
    throw TFileFormatError(reason, m_block, m_pos);
}

// Returns true while unread bytes remain. Otherwise it fetches the next chunk, returning false at
// the end of a memory range or when the device gives 0 bytes, and raising when the device reports
// an error.
bool TStreamReader::fill()
{
    if (available() > 0)
        return true;
    if (!m_device)
        return false;
    m_buffer.resize(kChunk);
    const qint64 got = m_device->read(m_buffer.data(), static_cast<qint64>(kChunk));
    if (got < 0)
        fail("Read error: " + m_device->errorString().toStdString());
    // The buffer is replaced only once it is empty, so no unread byte is lost.
    m_cur = m_buffer.data();
    m_end = m_cur + got;
    return got > 0;
}

bool TStreamReader::atEnd()
{
    return !fill();
}

void TStreamReader::guard()
{
    if (atEnd())
        fail(kStreamSizeExceeded);
}

void TStreamReader::readRaw(char* out, std::size_t n)
{
    // Loops across chunk boundaries: with one byte left in the chunk, a 4-byte read takes that
    // byte, refills, then takes the other 3.
    while (n > 0) {
        if (!fill())
            fail(kStreamSizeExceeded);
        const std::size_t take = std::min(n, available());
        std::memcpy(out, m_cur, take);
        m_cur += take;
        m_pos += static_cast<std::int64_t>(take);
        out += take;
        n -= take;
    }
}

void TStreamReader::appendRaw(std::string& out, std::size_t n)
{
    while (n > 0) {
        if (!fill())
            fail(kStreamSizeExceeded);
        const std::size_t take = std::min(n, available());
        out.append(m_cur, take);
        m_cur += take;
        m_pos += static_cast<std::int64_t>(take);
        n -= take;
    }
}

std::int32_t TStreamReader::readInt32()
{
    guard();
    unsigned char b[4];
    readRaw(reinterpret_cast<char*>(b), 4);
    // Bytes 01 00 00 00 give 1, and FF FF FF FF gives -1 through the signed cast.
    const std::uint32_t u = std::uint32_t(b[0]) | (std::uint32_t(b[1]) << 8) | (std::uint32_t(b[2]) << 16) |
                            (std::uint32_t(b[3]) << 24);
    return static_cast<std::int32_t>(u);
}

std::uint8_t TStreamReader::readByte()
{
    guard();
    char c;
    readRaw(&c, 1);
    return static_cast<std::uint8_t>(c);
}

bool TStreamReader::readFlag()
{
    // Any nonzero byte counts as true.
    return readByte() != 0;
}

std::int32_t TStreamReader::readLength(std::int32_t limit, bool detailsRule)
{
    // The offset of the length field itself is kept, so an error points at the bad length rather
    // than past it.
    const std::int64_t at = m_pos;
    std::int32_t n = readInt32();
    // For example, a length of 12000000 becomes 100, and then 100 bytes are read.
    if (detailsRule && n > 9999999)
        n = 100;
    // The limit is exclusive: with kAuthorStringLimit, a length of 9999 passes and 10000 fails.
    if (n < 0 || n >= limit)
        throw TFileFormatError("Invalid string length " + std::to_string(n), m_block, at);
    // The guard comes before the bytes even of an empty text, as the format has
    // always done: a file never ends with a counted string.
    guard();
    // A length that runs past the end is caught before any allocation, so that a
    // damaged length cannot make the reader reserve memory it will never fill.
    if (m_size >= 0 && n > m_size - m_pos)
        fail(kStreamSizeExceeded);
    return n;
}

std::string TStreamReader::readString(std::int32_t limit)
{
    std::string s;
    appendRaw(s, static_cast<std::size_t>(readLength(limit, false)));
    // All the counted bytes are consumed, even those after a zero byte: "ab\0c" with length 4
    // gives "ab" and moves the position by 4.
    if (const auto z = s.find('\0'); z != std::string::npos)
        s.resize(z);
    return s;
}

std::string TStreamReader::readDetailsString(std::int32_t limit)
{
    std::string s;
    appendRaw(s, static_cast<std::size_t>(readLength(limit, true)));
    if (const auto z = s.find('\0'); z != std::string::npos)
        s.resize(z);
    return s;
}

std::size_t TStreamReader::appendString(std::string& out, std::int32_t limit)
{
    const std::size_t before = out.size();
    appendRaw(out, static_cast<std::size_t>(readLength(limit, false)));
    // The search starts at the first appended byte, so only the new text is cut; zero bytes
    // already in out stay. The return value is the count after that cut.
    if (const auto z = out.find('\0', before); z != std::string::npos)
        out.resize(z);
    return out.size() - before;
}

std::string TStreamReader::readBytes(std::int64_t length)
{
    // Like readLength, the guard makes even a zero length fail at the end of data, and the size
    // check stops an overlong length before any allocation.
    if (length < 0)
        fail("Invalid length " + std::to_string(length));
    guard();
    if (m_size >= 0 && length > m_size - m_pos)
        fail(kStreamSizeExceeded);
    std::string s;
    appendRaw(s, static_cast<std::size_t>(length));
    return s;
}

TStreamWriter::TStreamWriter(QIODevice& device) : m_device(&device)
{
    m_buffer.reserve(kWriteChunk);
}

// A memory writer has no buffer: bytes go straight into the string, flush does nothing, and the
// digest stays 0.
TStreamWriter::TStreamWriter(std::string& memory) : m_memory(&memory) {}

TStreamWriter::~TStreamWriter()
{
    // Callers flush explicitly to see errors; this only avoids losing bytes of
    // a writer that went out of scope early.
    if (m_device && !m_buffer.empty())
        m_device->write(m_buffer.data(), static_cast<qint64>(m_buffer.size()));
    else if (m_fd >= 0 && !m_buffer.empty() && ::write(m_fd, m_buffer.data(), m_buffer.size()) < 0)
        return; // nobody is left to tell
}

void TStreamWriter::writeBytes(std::string_view bytes)
{
    if (m_memory) {
        m_memory->append(bytes);
        return;
    }
    // For example, 200 KiB already buffered plus a 100 KiB text exceeds the 256 KiB chunk, so the
    // buffer is flushed and the text then buffered; a 300 KiB text goes straight to put.
    if (m_buffer.size() + bytes.size() > kWriteChunk) {
        flush();
        // A large text goes straight out rather than through a copy.
        if (bytes.size() > kWriteChunk) {
            put(bytes);
            return;
        }
    }
    m_buffer.append(bytes);
}

void TStreamWriter::flush()
{
    if (m_memory || m_buffer.empty())
        return;
    put(m_buffer);
    m_buffer.clear();
}

void TStreamWriter::put(std::string_view bytes)
{
    // Retries after EINTR and after partial writes until every byte is sent.
    if (m_fd >= 0) {
        for (std::string_view rest = bytes; !rest.empty();) {
            const ssize_t n = ::write(m_fd, rest.data(), rest.size());
            if (n < 0 && errno == EINTR)
                continue;
            // The system's own reason ("No space left on device").
            if (n < 0)
                throw TFileFormatError(std::string("Write error: ") + std::strerror(errno), "database",
                                       static_cast<std::int64_t>(m_flushed + bytes.size() - rest.size()));
            rest.remove_prefix(static_cast<std::size_t>(n));
        }
    } else {
        // On a device a short write counts as an error, because nothing is retried.
        const qint64 n = m_device->write(bytes.data(), static_cast<qint64>(bytes.size()));
        if (n != static_cast<qint64>(bytes.size()))
            throw TFileFormatError("Write error: " + m_device->errorString().toStdString(), "database",
                                   m_device->pos());
    }
    // Chunks end where the writes put them, the same for the same bytes.
    m_digest = (m_digest ^ std::hash<std::string_view>{}(bytes)) * 0x100000001b3ULL + bytes.size();
    // m_flushed counts the bytes pushed out; position() adds what is still buffered.
    m_flushed += bytes.size();
}

void TStreamWriter::writeInt32(std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    const char b[4] = {static_cast<char>(u & 0xff), static_cast<char>((u >> 8) & 0xff),
                       static_cast<char>((u >> 16) & 0xff), static_cast<char>((u >> 24) & 0xff)};
    writeBytes(std::string_view(b, 4));
}

void TStreamWriter::writeByte(std::uint8_t value)
{
    const char c = static_cast<char>(value);
    writeBytes(std::string_view(&c, 1));
}

void TStreamWriter::writeFlag(bool value)
{
    writeByte(value ? 1 : 0);
}

void TStreamWriter::writeString(std::string_view text, std::int32_t limit)
{
    // The cut is by bytes: with a limit of 10000, a 12000-byte text is written as its first 9999
    // bytes.
    if (text.size() >= static_cast<std::size_t>(limit))
        text = text.substr(0, static_cast<std::size_t>(limit) - 1);
    // The length is written after the cut, so it matches the bytes that follow.
    writeInt32(static_cast<std::int32_t>(text.size()));
    writeBytes(text);
}

} // namespace tv
