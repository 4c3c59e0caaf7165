// What a file URL names, read once, the way Windows reads it: every decision
// on a link (validation, the file-server policy, whether its server needs the
// user's consent, the path the shell is given, the path the user may copy)
// is made on this reading and on nothing else, so the server that was
// allowed is the server Windows signs in to.
//
// Windows turns a file URL into a path by a fixed rule
// (https://learn.microsoft.com/archive/blogs/ie/file-uris-in-windows: the
// text after "file://" up to the next "/" is the host, the rest is the path
// with its escapes decoded; no host, or "localhost", is a local path):
//   file://SERVER/SHARE/a/b    ->  \\SERVER\SHARE\a\b
//   file:///X:/a/b             ->  X:\a\b
//   file://localhost/X:/a/b    ->  X:\a\b
// Only these three plain forms are read. Everything else is read differently
// by different readers, and some readers find another server in it:
// PathCreateFromUrlW takes file://localhost///evil/share/x and
// file://localhost/%5C%5Cevil%5Cshare%5Cx for \\evil\share\x, and
// file://./UNC/evil/share/x for the device path \\.\UNC\evil\share\x. So a
// server or anything but a drive after "localhost/", more slashes after the
// authority, a backslash anywhere (Windows reads it as a separator, a URL
// parser as a slash or an escape), encoded separators, dot segments and names
// that end in a dot or a space are all refused, each with its code
// (link_refusal.h).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "errors.h"

namespace docbridge {

// What kind of name a share's server has (file_location.cc says how each is
// read).
enum class ServerKind {
  hostName,     // ASCII letters, digits, "-" and "_" in labels joined by "."
  ipv4Address,  // four decimal numbers, 0 to 255, without leading zeros
  unicodeName,  // a host name with characters outside ASCII
};

struct FileLocation {
  enum class Form { share, drive };
  Form form = Form::drive;

  // A share's server in the one spelling that every comparison uses: its
  // escapes decoded (UTF-8), ASCII letters in lower case, a WebDAV suffix
  // kept ("fs01", "fs01@ssl", "dav.example@ssl@8443", "bücher.example").
  // Empty for a drive.
  std::string server;
  // The server's name alone, without its WebDAV suffix, in the same
  // spelling: what the zone mapping is asked about.
  std::string hostName;
  ServerKind serverKind = ServerKind::hostName;
  // The share (its escapes decoded), or the drive letter as written ("C").
  std::string root;
  // The path's segments after the share or the drive, decoded; the last is
  // empty when the URL ends in "/" (a folder).
  std::vector<std::string> segments;
  // What Windows opens: \\SERVER\SHARE\... (the server as written, escapes
  // decoded) or X:\...
  std::string windowsPath;
};

// The reading of `fileUrl`, which starts with "file://" and holds no "?",
// "#", quotation mark or ASCII control character (link validation checked
// those). Refusals carry their code.
Result<FileLocation> readFileUrl(std::string_view fileUrl);

}  // namespace docbridge
