#pragma once

// The companion library's reply object, made from the received bytes; no Qt and no libcurl, so that the fuzz
// build can take it in without the rest of the library.

#include "kvnet.h"

#include <string>
#include <string_view>

// Makes aReply {"ResponseStatus":n,"ResponseCode":n,"ResponseBody":"..."} with aBody (UTF-8) decoded as the body:
// every byte that does not start a well-formed sequence becomes U+FFFD. aReply is sized exactly, in one pass over
// aBody after counting, with no copy of the body between.
void MakeReplyJson(THttpsWithCertCheckResponseStatusEnum aStatus, long aCode, std::string_view aBody,
                   std::u16string& aReply);
