/*
 * Builds zip archive bytes in memory. add appends members, and their fields can be edited through
 * the returned reference. build first packs every member, possibly on several threads: it takes
 * the CRC of the raw data, deflates when asked, and encrypts with the writer's three-word key
 * state when asked. It then lays out, in member order, each local header with its data, followed
 * by the central directory and the end record, all after any prefix. Optional raw fields replace
 * the computed values in both headers.
 */
#include "tools/zipwriter/ZipWriter.h"

#include "tools/jobs/ToolJobs.h"
#include "tools/zipwriter/ZipHeaders.h"

#include "io/FArchiveKeys.h"
#include "io/FZipCipher.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

using namespace zipheaders;

std::vector<uint8_t> zipDeflate(const uint8_t* data, size_t size, int level)
{
    z_stream z{};
    // Negative window bits make zlib produce raw deflate with no zlib header or checksum, which is
    // the form zip members hold.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zip writer: deflateInit2 failed");
    // deflateBound sizes the buffer so one Z_FINISH call fits all output. Any result other than
    // Z_STREAM_END is treated as failure.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(size)));
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("zip writer: deflate failed");
    return out;
}

ZipWriter::ZipWriter(const uint32_t* keys)
{
    // A null pointer selects k_archiveKeys; either way, three words are copied.
    const uint32_t* k = keys ? keys : k_archiveKeys;
    for (int i = 0; i < 3; ++i)
        m_keys[i] = k[i];
}

ZipMember& ZipWriter::add(std::string name, std::vector<uint8_t> data, ZipMethod method, bool encrypted)
{
    // emplace_back can reallocate, which is why earlier references returned by add stop being
    // valid.
    ZipMember& m = m_members.emplace_back();
    m.name = std::move(name);
    m.data = std::move(data);
    m.method = method;
    m.encrypted = encrypted;
    return m;
}

ZipMember& ZipWriter::add(std::string name, const std::string& text, ZipMethod method, bool encrypted)
{
    return add(std::move(name), std::vector<uint8_t>(text.begin(), text.end()), method, encrypted);
}

std::vector<uint8_t> ZipWriter::memberData(const ZipMember& m, uint32_t crc) const
{
    std::vector<uint8_t> body =
        m.method == ZipMethod::Deflated ? zipDeflate(m.data.data(), m.data.size()) : m.data;
    if (!m.encrypted) return body;

    // The 12-byte encryption header: eleven filler bytes derived from the
    // member (reproducible output) and the CRC's high byte, which ordinary
    // zip tools use to check the password.
    std::vector<uint8_t> sealed(12);
    // The filler depends only on CRC and name length, so a member gets the same bytes in every
    // build and with any thread count. Each step of the linear congruential update supplies bits
    // 16..23 as one byte.
    uint32_t seed = crc ^ 0x9E3779B9u ^ static_cast<uint32_t>(m.name.size());
    for (int i = 0; i < 11; ++i) {
        seed = seed * 1103515245u + 12345u;
        sealed[i] = static_cast<uint8_t>(seed >> 16);
    }
    sealed[11] = static_cast<uint8_t>(crc >> 24);
    sealed.insert(sealed.end(), body.begin(), body.end());
    FZipCipher cipher(m_keys);
    // Header and body are encrypted in one pass, so the key state reached after the 12 header
    // bytes carries on into the body.
    cipher.encrypt(sealed.data(), sealed.size());
    return sealed;
}

ZipWriter::Packed ZipWriter::pack(const ZipMember& m) const
{
    Packed packed;
    // The CRC covers the uncompressed data. crc32_z(0, nullptr, 0) supplies the starting value.
    packed.crc = static_cast<uint32_t>(crc32_z(crc32_z(0, nullptr, 0), m.data.data(), m.data.size()));
    packed.data = memberData(m, packed.crc);
    return packed;
}

// Each member is compressed on its own, so the members can be shared out
// among threads: a kit of thousands of media files takes seconds on one.
std::vector<ZipWriter::Packed> ZipWriter::packAll(unsigned threads) const
{
    // The automatic choice (threads 0) uses one thread below 4 MiB of total member data and every
    // core from there up.
    constexpr size_t k_bytesForThreads = 4u << 20;
    if (threads == 0) {
        size_t bytes = 0;
        for (const ZipMember& m : m_members)
            bytes += m.data.size();
        threads = bytes < k_bytesForThreads ? 1u : toolThreadsForEveryCore();
    }
    std::vector<Packed> packed(m_members.size());
    // Each job writes only its own slot, so the result keeps member order however the jobs are
    // scheduled.
    runToolJobs(m_members.size(), threads, [&](size_t i) { packed[i] = pack(m_members[i]); });
    return packed;
}

std::vector<uint8_t> ZipWriter::build(unsigned threads) const
{
    std::vector<Packed> packed = packAll(threads);
    std::vector<uint8_t> out = m_prefix;
    std::vector<uint8_t> directory;
    const size_t archiveStart = m_prefix.size();

    for (size_t i = 0; i < m_members.size(); ++i) {
        const ZipMember& m = m_members[i];
        const uint32_t crc = packed[i].crc;
        const std::vector<uint8_t> data = std::move(packed[i].data);
        ZipHeaderFields fields;
        fields.flags = m.encrypted ? 1 : 0;
        // Unless overridden, method is 8 for deflated and 0 for stored. The version needed is 20
        // when deflated or encrypted, and 10 otherwise.
        fields.method = m.methodField.value_or(m.method == ZipMethod::Deflated ? 8 : 0);
        fields.version = m.versionNeeded.value_or(m.method == ZipMethod::Deflated || m.encrypted ? 20 : 10);
        fields.crc = m.crcField.value_or(crc);
        fields.packedSize = checked32(data.size(), "member");
        fields.size = m.uncompressedSizeField.value_or(checked32(m.data.size(), "member"));
        fields.name = m.name;
        fields.localExtra = m.localExtra;
        fields.centralExtra = m.centralExtra;
        fields.comment = m.comment;
        fields.diskNumberStart = m.diskNumberStart;
        // Offsets count from the start of the archive, not of the file: a
        // prefix is left for the reader to find (the bias).
        fields.localHeaderOffset = checked32(out.size() - archiveStart, "archive");
        appendLocalHeader(out, fields);
        out.insert(out.end(), data.begin(), data.end());
        appendCentralEntry(directory, fields);
    }

    // The directory offset is taken before the directory bytes are appended, so it points at the
    // first central entry.
    const uint32_t directoryOffset = checked32(out.size() - archiveStart, "archive");
    const uint16_t entries = checked16(m_members.size(), "member list");
    out.insert(out.end(), directory.begin(), directory.end());
    EndRecordFields end;
    end.thisDisk = m_end.thisDisk;
    end.directoryDisk = m_end.directoryDisk;
    end.entriesOnThisDisk = m_end.entriesOnThisDisk.value_or(entries);
    end.entries = entries;
    end.directorySize = checked32(directory.size(), "directory");
    end.directoryOffset = directoryOffset;
    // An overridden comment length can disagree with the comment bytes that appendEndRecord
    // writes.
    end.commentLength = m_end.commentLengthField.value_or(checked16(m_comment.size(), "comment"));
    appendEndRecord(out, end, m_comment);
    return out;
}

void ZipWriter::writeTo(const std::filesystem::path& path) const
{
    const std::vector<uint8_t> bytes = build();
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Checking the stream after the write catches both a failed open and a failed write.
    if (!file) throw std::runtime_error("zip writer: cannot write " + path.string());
}
