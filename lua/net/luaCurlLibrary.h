// The script library "curl": the program's HTTP client (sqlCURL) for device
// scripts. The synchronous requests block the main thread at most their
// transfer limit and report their failures to the calling host's message
// sink; the asynchronous ones run on a thread of their own and answer with a
// CURL event on the script's window (id the request's, integer 1 or 0, text
// the reply). Requests go to https:// addresses, or to http:// ones on this
// machine's loopback, unless the settings allow plain http elsewhere
// (sqlCURL::IsAllowedAddress); redirects then lead to https:// only.
#pragma once

#include <cstddef>

#include "sqlCURL.h"

namespace luaCurlLibrary
{
// The settings of the scripts' requests, in the section of the network
// settings (sqlCURL::kNetworkSection): the whole transfer's time in
// milliseconds and the largest reply kept, in bytes.
inline constexpr const char kTransferAttribute[] = "script_http_ms";
inline constexpr const char kMaxReplyAttribute[] = "script_http_max_reply";
inline constexpr long kDefaultTransferMs = 30000;
inline constexpr size_t kDefaultMaxReply = 16 * 1024 * 1024;

// The limits of a script's request from the settings (main thread).
sqlCURLLimits Limits();

// Installs the opener of luaLibrary::Curl.
void Install();
} // namespace luaCurlLibrary
