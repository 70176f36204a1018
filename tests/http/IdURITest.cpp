// SPDX-License-Identifier: GPL-3.0-or-later
// URL splitting and relative path resolution, as tables of inputs and the
// exact parts or paths expected.

#include "http/IdURI.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct UrlCase {
    const char* url;
    TIdURI parts;
};

std::ostream& operator<<(std::ostream& os, const UrlCase& c) { return os << '"' << c.url << '"'; }

// Protocol, Username, Password, Host, Port, Path, Document, Params, Bookmark
const UrlCase kUrls[] = {
    // A site root without a trailing slash and with one give the same parts.
    {"http://www.site.com", {"http", "", "", "www.site.com", "", "/", "", "", ""}},
    {"http://www.site.com/", {"http", "", "", "www.site.com", "", "/", "", "", ""}},
    {"http://www.site.com/couponsactions.php", {"http", "", "", "www.site.com", "", "/", "couponsactions.php", "", ""}},
    {"http://www.site.com/shop/coupons/couponsactions.php?a=1&b=2#top",
     {"http", "", "", "www.site.com", "", "/shop/coupons/", "couponsactions.php", "?a=1&b=2", "top"}},
    {"http://host:8080/dir/", {"http", "", "", "host", "8080", "/dir/", "", "", ""}},
    {"http://host:81", {"http", "", "", "host", "81", "/", "", "", ""}},
    // Scheme and host as written, no case folding.
    {"HTTP://Host.Example/Dir/Doc.PHP", {"HTTP", "", "", "Host.Example", "", "/Dir/", "Doc.PHP", "", ""}},
    {"https://secure.example/x", {"https", "", "", "secure.example", "", "/", "x", "", ""}},
    // User information.
    {"http://user:secret@host:21/f", {"http", "user", "secret", "host", "21", "/", "f", "", ""}},
    {"http://user@host/", {"http", "user", "", "host", "", "/", "", "", ""}},
    {"http://:secret@host/", {"http", "", "", "host", "", "/", "", "", ""}},
    {"http://user:pa:ss@host/", {"http", "user", "pa:ss", "host", "", "/", "", "", ""}},
    {"http://user:pw@host", {"http", "user", "pw", "host", "", "/", "", "", ""}},
    // Backslashes read as slashes, in the authority separator and the path.
    {"http:\\\\host\\dir\\file.php", {"http", "", "", "host", "", "/dir/", "file.php", "", ""}},
    {"dir\\sub\\page.php", {"", "", "", "", "", "dir/sub/", "page.php", "", ""}},
    // A lone "=" starts the query when there is no "?".
    {"http://host/dir/a=1", {"http", "", "", "host", "", "/dir/", "a", "=1", ""}},
    {"http://host/script.php&a=1", {"http", "", "", "host", "", "/", "script.php&a", "=1", ""}},
    {"http://host/a=1/b", {"http", "", "", "host", "", "/", "a", "=1/b", ""}},
    // "?" wins over an earlier "="; slashes in the query are not path.
    {"http://host/x=y?z", {"http", "", "", "host", "", "/", "x=y", "?z", ""}},
    {"http://host/a/b?next=/c/d", {"http", "", "", "host", "", "/a/", "b", "?next=/c/d", ""}},
    // Bookmarks: in the document, in the params, empty.
    {"http://host/doc#part", {"http", "", "", "host", "", "/", "doc", "", "part"}},
    {"http://host/doc?x=1#part", {"http", "", "", "host", "", "/", "doc", "?x=1", "part"}},
    {"http://host/doc#part?x=1", {"http", "", "", "host", "", "/", "doc", "?x=1", "part"}},
    {"http://host/doc?x#", {"http", "", "", "host", "", "/", "doc", "?x", ""}},
    // Without "://": no protocol, no host, the path as written.
    {"page.php", {"", "", "", "", "", "", "page.php", "", ""}},
    {"/abs/dir/page.php", {"", "", "", "", "", "/abs/dir/", "page.php", "", ""}},
    {"../up/page.php?x=1#b", {"", "", "", "", "", "../up/", "page.php", "?x=1", "b"}},
    {"user:pw@host/x", {"", "", "", "", "", "user:pw@host/", "x", "", ""}},
    {"page.php#top", {"", "", "", "", "", "", "page.php#top", "", ""}},
    {"", {"", "", "", "", "", "", "", "", ""}},
};

class ParseURLTable : public testing::TestWithParam<UrlCase> {};

TEST_P(ParseURLTable, GivesAllNineParts)
{
    const UrlCase& c = GetParam();
    const TIdURI got = ParseURL(c.url);
    EXPECT_EQ(got.Protocol, c.parts.Protocol);
    EXPECT_EQ(got.Username, c.parts.Username);
    EXPECT_EQ(got.Password, c.parts.Password);
    EXPECT_EQ(got.Host, c.parts.Host);
    EXPECT_EQ(got.Port, c.parts.Port);
    EXPECT_EQ(got.Path, c.parts.Path);
    EXPECT_EQ(got.Document, c.parts.Document);
    EXPECT_EQ(got.Params, c.parts.Params);
    EXPECT_EQ(got.Bookmark, c.parts.Bookmark);
}

INSTANTIATE_TEST_SUITE_P(Urls, ParseURLTable, testing::ValuesIn(kUrls));

struct ResolveCase {
    const char* current;
    const char* relative;
    const char* expected;
};

std::ostream& operator<<(std::ostream& os, const ResolveCase& c)
{
    return os << '"' << c.current << "\" + \"" << c.relative << '"';
}

const ResolveCase kResolves[] = {
    {"/", "a/", "/a/"},
    {"/a/", "b/", "/a/b/"},
    {"/a", "b/", "/a/b/"},  // a separator is put between
    {"/a/", "", "/a/"},
    {"/a", "", "/a/"},
    {"", "", ""},
    {"", "a/b/", "a/b/"},
    // Runs of slashes collapse, in either half.
    {"/a/", "b//c///", "/a/b/c/"},
    {"//a//", "b/", "/a/b/"},
    {"/a/", "/b/", "/a/b/"},
    // ".." climbs one directory per occurrence.
    {"/a/b/", "../c/", "/a/c/"},
    {"/a/b/", "../../c/", "/c/"},
    {"/a/b/", "c/../d/", "/a/b/d/"},
    {"/a/b/", "../", "/a/"},
    // Never above the root.
    {"/a/", "../../../x/", "/x/"},
    {"/", "../", "/"},
    // Single "." segments stay.
    {"/a/", "./b/", "/a/./b/"},
    {"/a/", "./", "/a/./"},
    // A relative path not ending in "/" leaves no trailing "/".
    {"/a/", "b", "/a/b"},
    {"/a/b/", "..", "/a"},
    {"/a/", "..", "/"},
    {"/a/", "b//", "/a/b/"},
    // Climbing out of a relative path does not make it absolute.
    {"", "a/../b", "b"},
    {"", "../x/", "../x/"},
};

class ResolvePathTable : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolvePathTable, GivesPath)
{
    const ResolveCase& c = GetParam();
    EXPECT_EQ(ResolvePath(c.current, c.relative), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, ResolvePathTable, testing::ValuesIn(kResolves));

}  // namespace
