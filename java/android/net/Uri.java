package android.net;

import android.os.Parcelable;
import java.io.File;
import java.nio.charset.StandardCharsets;
import org.glimmerbox.Recorder;

public abstract class Uri implements Parcelable {
  private static final String UNRESERVED = "_-!.~'()*";

  Uri() {
    Recorder.made(this);
  }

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
    StringBuilder s = new StringBuilder("file://");
    for (byte b : file.getAbsolutePath().getBytes(StandardCharsets.UTF_8)) {
      char c = (char) (b & 0xff);
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/'
          || UNRESERVED.indexOf(c) >= 0) {
        s.append(c);
      } else {
        s.append('%').append(String.format("%02X", b & 0xff));
      }
    }
    return new StringUri(s.toString());
  }
}
