package android.net;

import android.os.Parcelable;
import java.io.File;
import java.nio.charset.StandardCharsets;
import org.glimmerbox.Recorder;

public abstract class Uri implements Parcelable {
  private static final String UNRESERVED = "_-!.~'()*";

  Uri() {}

  /** The URI as its text; Android's own subclasses are hidden, so is this one. */
  static final class StringUri extends Uri {
    private final String text;

    StringUri(String text) {
      this.text = text;
    }

    @Override
    public String toString() {
      return text;
    }
  }

  /** "file://" and the absolute path, encoded as Android's Uri.encode(path, "/") does. */
  public static Uri fromFile(File file) {
    Recorder.call("android.net.Uri.fromFile(java.io.File)");
    if (file == null) throw new NullPointerException("file");
    return Recorder.made(new StringUri("file://" + encode(file.getAbsolutePath(), "/")));
  }

  public static Uri parse(String uriString) {
    return new StringUri(uriString);
  }

  /** Every UTF-8 byte but letters, digits, "_-!.~'()*" and `allow` as %XX. */
  public static String encode(String s, String allow) {
    StringBuilder out = new StringBuilder();
    for (byte b : s.getBytes(StandardCharsets.UTF_8)) {
      char c = (char) (b & 0xff);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
          || UNRESERVED.indexOf(c) >= 0 || (allow != null && allow.indexOf(c) >= 0)) {
        out.append(c);
      } else {
        out.append('%').append(String.format("%02X", b & 0xff));
      }
    }
    return out.toString();
  }
}
