// The Windows-1252 codec: every byte string survives decoding and encoding byte for byte, and any
// text (malformed UTF-8 included) encodes to bytes that decode and encode to themselves.
#include "FuzzCheck.h"
#include "platform/Cp1252.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace barvik;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (EncodeCp1252(DecodeCp1252(bytes)) != bytes)
        fuzz::Broken("Windows-1252-Bytes überstehen Lesen und Schreiben nicht");
    const std::string encoded = EncodeCp1252(bytes); // the bytes taken as UTF-8 text
    if (EncodeCp1252(DecodeCp1252(encoded)) != encoded)
        fuzz::Broken("kodierter Text übersteht Lesen und Schreiben nicht");
    return 0;
}
