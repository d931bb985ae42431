// The record and the byte ring buffers of the communication channels.
#include <cstring>
#include <string>
#include <vector>

#include <cJSON.h>

#include "advCircularBuffer.h"
#include "advTools.h"
#include "luaTable.h"

bool luaTable::AddCircularBufferBytes(advCircularBuffer* buffer, int first, int last)
{
    if (!advTools::Assert(buffer != nullptr) || !Ready())
        return false;
    std::vector<unsigned char> bytes;
    // A negative first counts as 0, while last goes through unchanged. A failed or empty read
    // returns before the table is touched.
    if (!buffer->GetBytes(bytes, first < 0 ? 0 : first, last) || bytes.empty())
        return false;
    // Position 0 appends, so the bytes keep their order after existing items. Each is stored
    // signed: 200 becomes -56, 127 stays 127.
    for (unsigned char byte : bytes)
        InsertInt(static_cast<signed char>(byte), 0);
    return true;
}

bool luaTable::WriteJSON(advCircularBuffer* buffer, bool formatted)
{
    if (!advTools::Assert(buffer != nullptr))
        return false;
    // Emptied before the conversion, so a failure leaves no earlier text behind.
    buffer->Clear();
    std::string json;
    if (!WriteJSONText(json, formatted))
        return false;
    buffer->WriteBytes(json.data(), json.size());
    return true;
}

bool luaTable::ParseJSONBuffer(advCircularBuffer* buffer)
{
    if (!advTools::Assert(buffer != nullptr))
        return false;
    std::string bytes = buffer->ReadAll(); // zero bytes inside become '|'
    // Drops zero bytes at the end only, so they don't reach the parser.
    while (!bytes.empty() && bytes.back() == '\0')
        bytes.pop_back();
    return ParseJSONBytes(bytes.data(), bytes.size());
}
