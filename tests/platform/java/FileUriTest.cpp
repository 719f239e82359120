/*
 * Checks the conversion between file paths and file: URIs in both directions, and how a Java File
 * path is normalised.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/java/FileUri.h"

namespace gb {
namespace {

TEST(FileUriTest, FileUrisEncodeAsAndroidDoesAndDecodeBack) {
  struct Case {
    std::string path;
    std::string uri;
  };
  // Escapes work on UTF-8 bytes, so one Cyrillic letter becomes two: к gives %D0%BA. Slashes stay
  // as they are.
  for (const Case& c : std::vector<Case>{
           {"/data/files/img_12.5.png", "file:///data/files/img_12.5.png"},
           {"/home/a b/img+1#2?.png", "file:///home/a%20b/img%2B1%232%3F.png"},
           {"/tmp/кот(1)!~'*.png", "file:///tmp/%D0%BA%D0%BE%D1%82(1)!~'*.png"},
           {"/x/100%", "file:///x/100%25"},
       }) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(fileUriOf(c.path), c.uri);
    EXPECT_EQ(pathOfFileUri(c.uri), c.path);
  }
}

TEST(FileUriTest, OnlyLocalFileUrisWithWholeEscapesDecode) {
  // In turn: another scheme, a named host, an escape cut short, an escape without hex digits, and
  // a path without its leading slash.
  for (const char* uri : {"content://media/external/images/media/1", "file://host/x", "file:///x%2",
                          "file:///x%zz", "file:relative"}) {
    SCOPED_TRACE(uri);
    EXPECT_EQ(pathOfFileUri(uri), std::nullopt);
  }
}

TEST(FileUriTest, JavaFilePathsAreNormalisedAndMadeAbsolute) {
  EXPECT_EQ(javaAbsolutePath("/data//files///img.png"), "/data/files/img.png");
  EXPECT_EQ(javaAbsolutePath("/data/files/"), "/data/files");
  EXPECT_EQ(javaAbsolutePath("/"), "/");
  // A relative path is resolved against the process's current directory.
  EXPECT_EQ(javaAbsolutePath("img.png"), (std::filesystem::current_path() / "img.png").string());
}

}  // namespace
}  // namespace gb
