// libFuzzer entry for the settings file reader: any bytes must be read or refused without a
// crash, and whatever is read must write out and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/settings_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::optional<mosavo::Config> config = mosavo::decode_settings(bytes);
    if (!config) return 0;
    std::string written = mosavo::encode_settings(*config);
    std::optional<mosavo::Config> again = mosavo::decode_settings(written);
    if (!again || *again != *config || mosavo::encode_settings(*again) != written) std::abort();
    return 0;
}
