package android.content;

import android.os.Parcelable;
import java.util.HashMap;
import java.util.Map;
import org.glimmerbox.Recorder;

public final class ContentValues implements Parcelable {
  private final Map<String, Object> values = new HashMap<>();

  public ContentValues() {
    Recorder.call("android.content.ContentValues.<init>()");
    Recorder.made(this);
  }

  public void put(String key, String value) {
    Recorder.call("android.content.ContentValues.put(java.lang.String, java.lang.String)");
    values.put(key, value);
  }

  public void put(String key, Integer value) {
    Recorder.call("android.content.ContentValues.put(java.lang.String, java.lang.Integer)");
    values.put(key, value);
  }

  public void clear() {
    Recorder.call("android.content.ContentValues.clear()");
    values.clear();
  }

  public Object get(String key) {
    return values.get(key);
  }
}
