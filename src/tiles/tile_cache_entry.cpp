/*
 * Turns a decoded picture and its key into the bytes of a cache entry, and such bytes back into a
 * picture. An entry is a fixed 96-byte EntryHeader, then a description of the picture written by
 * Writer, then the raw samples; the header's checksum covers all three, computed with the checksum
 * field itself as zero. entry_start builds the header and description, and the caller writes the
 * samples after them. Reading runs in a fixed order: entry_layout checks the header against the
 * key and the entry's length, entry_photograph parses the description and checks it against the
 * sample length, then the samples are read and entry_checksum_holds is checked last.
 * read_tile_entry runs these steps over an entry in memory, and TileCache::find runs them over a
 * file.
 */
#include "tiles/tile_cache_entry.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "tiles/photograph_decode.h"

namespace mosavo {

namespace {

// A new layout, or a change in how a decode or a tile is made, takes a new version, so that older
// entries are misses (and are replaced).
constexpr char kMagic[8] = {'M', 'O', 'S', 'A', 'V', 'O', 'T', 'C'};
constexpr std::uint32_t kVersion = 3;

// A fast checksum, eight bytes at a time. It notices damage; it is no seal against anyone who
// can write the folder, which is why the cache reads only the user's own entries in the user's
// own private folder.
std::uint64_t checksum(const std::uint8_t* data, std::size_t length, std::uint64_t seed = 0) {
    // The seed lets calls chain: checksum_of passes each part's sum as the next part's seed, so
    // header, description and samples hash as one sequence. The length is folded in first, so
    // inputs of different lengths start from different states.
    std::uint64_t hash = (0x9e3779b97f4a7c15ull + seed) ^ length;
    std::size_t i = 0;
    // Whole eight-byte words are taken first, copied with memcpy so the data need not be aligned;
    // the 0 to 7 bytes left over go one at a time below. A length of 13 takes one word, then five
    // single bytes.
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        hash = (hash ^ word) * 0xff51afd7ed558ccdull;
        hash ^= hash >> 32;
    }
    for (; i < length; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
    hash ^= hash >> 29;
    return hash * 0xc4ceb9fe1a85ec53ull;
}

class Writer {
public:
    // A number is eight bytes in the machine's own byte order, as Reader::take copies them back.
    void number(std::int64_t value) { bytes(&value, sizeof value); }
    void text(const std::string& value) {
        // A text is its length as a number, then its bytes; an empty text is the length alone.
        number(static_cast<std::int64_t>(value.size()));
        bytes(value.data(), value.size());
    }
    void bytes(const void* data, std::size_t length) {
        // An empty run adds nothing and skips memcpy, whose pointer may then be null.
        if (length == 0) return;
        std::size_t end = out.size();
        out.resize(end + length);
        std::memcpy(out.data() + end, data, length);
    }
    std::vector<std::uint8_t> out;
};

// Reads what Writer wrote; any read past the end makes it fail for good.
class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t length) : data_(data), left_(length) {}
    std::int64_t number() {
        std::int64_t value = 0;
        take(&value, sizeof value);
        return value;
    }
    int small_number() {
        std::int64_t value = number();
        // Keeping values within 2^30 either way means the cast below never narrows. A value out of
        // range marks the reader failed but still returns, so parsing goes on and the caller
        // checks ok() once at the end.
        if (value < -(1 << 30) || value > (1 << 30)) failed_ = true;
        return static_cast<int>(value);
    }
    std::string text() {
        std::int64_t length = number();
        // The claimed length is checked against the bytes left before any string is made, so a
        // false length allocates nothing. A negative length also fails.
        if (length < 0 || static_cast<std::uint64_t>(length) > left_) failed_ = true;
        if (failed_) return {};
        std::string value(reinterpret_cast<const char*>(data_), static_cast<std::size_t>(length));
        skip(static_cast<std::size_t>(length));
        return value;
    }
    void take(void* out, std::size_t length) {
        // Once failed, every later read leaves its output untouched, so number() gives 0 and
        // text() gives an empty string.
        if (failed_ || length > left_) {
            failed_ = true;
            return;
        }
        std::memcpy(out, data_, length);
        skip(length);
    }
    bool ok() const { return !failed_; }
    std::size_t left() const { return left_; }

private:
    void skip(std::size_t length) {
        data_ += length;
        left_ -= length;
    }
    const std::uint8_t* data_;
    std::size_t left_;
    bool failed_ = false;
};

// Everything but the samples.
std::vector<std::uint8_t> description_of(const DecodedPhotograph& picture) {
    Writer writer;
    // The field order here is the entry format: described reads the same fields in the same order,
    // and kVersion marks a change to it.
    for (int value : {picture.width, picture.height, picture.bands, picture.band_format,
                      picture.interpretation, picture.orientation})
        writer.number(value);
    writer.text(picture.icc_profile);
    const PhotographMetadata& metadata = picture.metadata;
    // A presence flag comes first. The six time fields are written even without a time, from a
    // default CaptureTime, so the layout does not depend on the flag.
    writer.number(metadata.taken ? 1 : 0);
    CaptureTime taken = metadata.taken.value_or(CaptureTime{});
    for (int value : {taken.year, taken.month, taken.day, taken.hour, taken.minute, taken.second})
        writer.number(value);
    writer.text(metadata.camera);
    writer.text(metadata.lens);
    writer.text(metadata.exposure);
    writer.number(metadata.width);
    writer.number(metadata.height);
    return std::move(writer.out);
}

// The picture that description_of described, without its samples.
std::optional<DecodedPhotograph> described(const std::uint8_t* data, std::size_t length) {
    Reader reader(data, length);
    DecodedPhotograph picture;
    for (int* value : {&picture.width, &picture.height, &picture.bands, &picture.band_format,
                       &picture.interpretation, &picture.orientation})
        *value = reader.small_number();
    picture.icc_profile = reader.text();
    PhotographMetadata& metadata = picture.metadata;
    // The time fields are read whatever the flag says, to stay in step with description_of.
    bool has_time = reader.number() != 0;
    CaptureTime taken;
    for (int* value :
         {&taken.year, &taken.month, &taken.day, &taken.hour, &taken.minute, &taken.second})
        *value = reader.small_number();
    if (has_time) metadata.taken = taken;
    metadata.camera = reader.text();
    metadata.lens = reader.text();
    metadata.exposure = reader.text();
    metadata.width = reader.small_number();
    metadata.height = reader.small_number();
    // No read may have failed and every byte must be used. Bytes left over mean the description
    // was not the length the header gave.
    if (!reader.ok() || reader.left() != 0) return std::nullopt;
    return picture;
}

// Every key field is copied, so the == in entry_layout compares the whole key with the one looked
// up.
DecodeKey key_in(const EntryHeader& header) {
    DecodeKey key;
    key.device = header.device;
    key.inode = header.inode;
    key.size = header.size;
    key.modified_ns = header.modified_ns;
    key.changed_ns = header.changed_ns;
    key.reduction = header.reduction;
    key.raw_preview = header.raw_preview;
    key.tile_width = header.tile_width;
    key.tile_height = header.tile_height;
    key.tile_form = header.tile_form;
    return key;
}

std::uint64_t checksum_of(EntryHeader header, const std::uint8_t* description,
                          const std::vector<std::uint8_t>& pixels) {
    // The header is taken by value and its checksum zeroed. Writing, where the field is not yet
    // set, and reading, where it holds the stored sum, then hash the same bytes.
    header.checksum = 0;
    std::uint64_t sum = checksum(reinterpret_cast<const std::uint8_t*>(&header), sizeof header);
    sum = checksum(description, header.description_length, sum);
    return checksum(pixels.data(), pixels.size(), sum);
}

}  // namespace

std::string entry_file_name(const DecodeKey& key) {
    // The name only spreads the entries; the header says which key an entry really holds.
    std::uint64_t fields[] = {key.device,
                              key.inode,
                              key.size,
                              static_cast<std::uint64_t>(key.modified_ns),
                              static_cast<std::uint64_t>(key.changed_ns),
                              key.reduction,
                              key.raw_preview,
                              key.tile_width,
                              key.tile_height,
                              key.tile_form};
    char name[32];
    // Sixteen hex digits, ".tile" and the terminator take 22 of the 32 chars.
    std::snprintf(name, sizeof name, "%016llx.tile",
                  static_cast<unsigned long long>(
                      checksum(reinterpret_cast<const std::uint8_t*>(fields), sizeof fields)));
    return name;
}

std::vector<std::uint8_t> entry_start(const DecodeKey& key, const DecodedPhotograph& picture) {
    std::vector<std::uint8_t> description = description_of(picture);
    EntryHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.raw_preview = key.raw_preview;
    header.device = key.device;
    header.inode = key.inode;
    header.size = key.size;
    header.modified_ns = key.modified_ns;
    header.changed_ns = key.changed_ns;
    header.reduction = key.reduction;
    header.tile_width = key.tile_width;
    header.tile_height = key.tile_height;
    header.tile_form = key.tile_form;
    header.description_length = static_cast<std::uint32_t>(description.size());
    header.payload_length = description.size() + picture.pixels.size();
    // The checksum is taken last, once the lengths are set, and takes in the samples even though
    // they are not in the returned bytes.
    header.checksum = checksum_of(header, description.data(), picture.pixels);

    std::vector<std::uint8_t> start(sizeof header + description.size());
    std::memcpy(start.data(), &header, sizeof header);
    std::memcpy(start.data() + sizeof header, description.data(), description.size());
    return start;
}

std::optional<EntryLayout> entry_layout(const EntryHeader& header, const DecodeKey& key,
                                        std::uint64_t entry_length) {
    // Magic and version come first, so entries of another format are misses. The short-length test
    // precedes the subtraction so it cannot wrap. payload_length must match exactly, so a cut or
    // lengthened file fails, and the description bound caps what find allocates for it.
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        key_in(header) != key || entry_length < sizeof header ||
        header.payload_length != entry_length - sizeof header ||
        header.description_length > kLongestDescription ||
        header.description_length > header.payload_length)
        return std::nullopt;
    // A 1,000,096-byte entry with a 200-byte description gives 1,000,096 − 96 − 200 = 999,800
    // sample bytes.
    return EntryLayout{header.description_length,
                       header.payload_length - header.description_length};
}

std::optional<DecodedPhotograph> entry_photograph(const EntryLayout& layout,
                                                  const std::uint8_t* description) {
    std::optional<DecodedPhotograph> picture = described(description, layout.description_length);
    // The described width, height, bands and format must take exactly the entry's sample bytes.
    // Only then does a caller size the pixel buffer.
    if (!picture || sample_bytes(*picture) != layout.pixel_length) return std::nullopt;
    return picture;
}

bool entry_checksum_holds(const EntryHeader& header, const std::uint8_t* description,
                          const DecodedPhotograph& picture) {
    return checksum_of(header, description, picture.pixels) == header.checksum;
}

std::optional<DecodedPhotograph> read_tile_entry(const std::uint8_t* data, std::size_t length,
                                                 const DecodeKey& key) {
    EntryHeader header{};
    // The length is checked before the header is copied out of `data`.
    if (length < sizeof header) return std::nullopt;
    std::memcpy(&header, data, sizeof header);
    std::optional<EntryLayout> layout = entry_layout(header, key, length);
    if (!layout) return std::nullopt;
    const std::uint8_t* description = data + sizeof header;
    std::optional<DecodedPhotograph> picture = entry_photograph(*layout, description);
    if (!picture) return std::nullopt;
    const std::uint8_t* samples = description + layout->description_length;
    // The samples are copied, so the picture does not depend on `data` once this returns.
    picture->pixels.assign(samples, samples + layout->pixel_length);
    if (!entry_checksum_holds(header, description, *picture)) return std::nullopt;
    return picture;
}

}  // namespace mosavo
