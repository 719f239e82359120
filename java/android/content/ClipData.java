package android.content;

import android.net.Uri;
import android.os.Parcelable;
import org.glimmerbox.Recorder;

public class ClipData implements Parcelable {
  private final Uri uri;

  private ClipData(Uri uri) {
    this.uri = uri;
    Recorder.made(this);
  }

  public static ClipData newRawUri(CharSequence label, Uri uri) {
    Recorder.call("android.content.ClipData.newRawUri(java.lang.CharSequence, android.net.Uri)");
    return new ClipData(uri);
  }

  @Override
  public String toString() {
    return String.valueOf(uri);
  }
}
