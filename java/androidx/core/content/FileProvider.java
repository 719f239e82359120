package androidx.core.content;

import android.content.Context;
import android.net.Uri;
import java.io.File;
import org.glimmerbox.Recorder;

/** Serves the files of the app's shared folder, as the manifest's provider paths say. */
public class FileProvider {
  private static final String AUTHORITY = "org.glimmerbox.fileprovider";

  public static Uri getUriForFile(Context context, String authority, File file) {
    Recorder.call("androidx.core.content.FileProvider.getUriForFile(android.content.Context,"
        + " java.lang.String, java.io.File)");
    if (context == null) throw new NullPointerException("context");
    if (!AUTHORITY.equals(authority))
      throw new IllegalArgumentException("Couldn't find meta-data for provider with authority " + authority);
    File parent = file.getAbsoluteFile().getParentFile();
    if (parent == null || !parent.getName().equals("shared"))
      throw new IllegalArgumentException("Failed to find configured root that contains " + file);
    return Recorder.made(Uri.parse("content://" + AUTHORITY + "/shared/" + Uri.encode(file.getName(), "/")));
  }
}
