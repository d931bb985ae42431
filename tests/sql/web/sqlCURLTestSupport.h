// Helpers of the HTTP, FTP and web database tests: libcurl's set-up for the
// whole test binary, a message sink that keeps what it is told and can cancel
// the work, a scratch folder and reading JSON echoed by the test server.
#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <cjson/cJSON.h>
#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include "advCharset.h"
#include "sqlCURL.h"
#include "testMessageLines.h"
#include "testTempFolder.h"

// Keeps libcurl set up from the first test that needs it to the end of the
// program (a request thread may still be finishing after its test).
// The test servers' authority is handed to the client (the system's store
// does not know it).
inline void EnsureCurlGlobal()
{
    static sqlCURLGlobal global;
    ASSERT_TRUE(global.IsOk());
    const char* authority = std::getenv("RT_TEST_CA");
    sqlCURL::SetCertificateAuthority(authority ? wxString::FromUTF8(authority) : wxString());
}

// Keeps the lines, and the progress texts as they replace the last line;
// cancels the work once told to.
class CurlSink : public MessageLines
{
public:
    void SetProgression(const wxString& text) override
    {
        progressions.push_back(text);
        if (lines.empty())
            lines.push_back({text, advMESSAGE_PLAIN});
        else
            lines.back().first = text;
        if (cancelAfter > 0 && static_cast<int>(progressions.size()) >= cancelAfter)
            cancelled = true;
    }
    void SetCancelled(bool flag) override { cancelled = flag; }
    bool IsRunning() const override { return !cancelled; }

    bool Has(const wxString& part, int type = -1) const
    {
        for (const auto& line : lines)
            if (line.first.Contains(part) && (type < 0 || line.second == type))
                return true;
        return false;
    }
    wxString All() const
    {
        wxString out;
        for (const auto& line : lines)
            out << line.second << ": " << line.first << "\n";
        return out;
    }

    std::vector<wxString> progressions;
    int cancelAfter = 0; // cancels once that many progressions were shown
    bool cancelled = false;
};

struct JsonDeleter
{
    void operator()(cJSON* json) const { cJSON_Delete(json); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// A reply text (one Windows-1252 character per byte) parsed as JSON.
inline JsonPtr ParseReply(const wxString& reply)
{
    const std::string bytes = advCharset::ToCP1252(reply);
    return JsonPtr(cJSON_ParseWithLength(bytes.data(), bytes.size()));
}

inline std::string JsonText(const cJSON* object, const char* key)
{
    const cJSON* item = cJSON_GetObjectItemCaseSensitive(object, key);
    return cJSON_IsString(item) ? item->valuestring : std::string();
}

// The echoed request's headers as "Name: value" lines.
inline std::vector<std::string> EchoHeaders(const cJSON* echo)
{
    std::vector<std::string> out;
    const cJSON* header = nullptr;
    cJSON_ArrayForEach(header, cJSON_GetObjectItemCaseSensitive(echo, "headers"))
    {
        out.push_back(std::string(cJSON_GetArrayItem(header, 0)->valuestring) + ": " +
                      cJSON_GetArrayItem(header, 1)->valuestring);
    }
    return out;
}

// The bytes of the test server's generated download.
inline std::string Pattern(size_t size)
{
    std::string out(size, '\0');
    for (size_t i = 0; i < size; ++i)
        out[i] = static_cast<char>(i % 251);
    return out;
}
