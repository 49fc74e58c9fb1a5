#pragma once

#include "http_request.h"
#include "http_response.h"
#include "package_builder.h"

// Answers GET and HEAD for one served file with validators and byte ranges: a satisfiable
// "Range" gives 206 unless an "If-Range" validator no longer matches (then 200 with the whole
// file); a range that starts past the end gives 416.
HttpResponse serveFile(const HttpRequest& request, const ServedFile& file);
