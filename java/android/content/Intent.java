package android.content;

import android.os.Parcelable;
import java.util.Map;
import java.util.TreeMap;
import org.glimmerbox.Recorder;

public class Intent implements Parcelable {
  public static final String ACTION_SEND = "android.intent.action.SEND";
  public static final String ACTION_CHOOSER = "android.intent.action.CHOOSER";
  public static final String EXTRA_TEXT = "android.intent.extra.TEXT";
  public static final String EXTRA_STREAM = "android.intent.extra.STREAM";
  public static final String EXTRA_INTENT = "android.intent.extra.INTENT";
  public static final String EXTRA_TITLE = "android.intent.extra.TITLE";
  public static final int FLAG_GRANT_READ_URI_PERMISSION = 1;

  private String action;
  private String type;
  private final Map<String, Object> extras = new TreeMap<>();
  private int flags;
  private ClipData clip;

  public Intent() {
    Recorder.call("android.content.Intent.<init>()");
    Recorder.made(this);
  }

  private Intent(String action) {
    this.action = action;
    Recorder.made(this);
  }

  public Intent setAction(String action) {
    Recorder.call("android.content.Intent.setAction(java.lang.String)");
    this.action = action;
    return this;
  }

  public Intent setType(String type) {
    Recorder.call("android.content.Intent.setType(java.lang.String)");
    this.type = type;
    return this;
  }

  public Intent putExtra(String name, String value) {
    Recorder.call("android.content.Intent.putExtra(java.lang.String, java.lang.String)");
    extras.put(name, value);
    return this;
  }

  public Intent putExtra(String name, Parcelable value) {
    Recorder.call("android.content.Intent.putExtra(java.lang.String, android.os.Parcelable)");
    extras.put(name, value);
    return this;
  }

  public Intent addFlags(int flags) {
    Recorder.call("android.content.Intent.addFlags(int)");
    this.flags |= flags;
    return this;
  }

  public void setClipData(ClipData clip) {
    Recorder.call("android.content.Intent.setClipData(android.content.ClipData)");
    this.clip = clip;
  }

  public static Intent createChooser(Intent target, CharSequence title) {
    Recorder.call(
        "android.content.Intent.createChooser(android.content.Intent, java.lang.CharSequence)");
    Intent chooser = new Intent(ACTION_CHOOSER);
    chooser.extras.put(EXTRA_INTENT, target);
    if (title != null) chooser.extras.put(EXTRA_TITLE, title.toString());
    return chooser;
  }

  /**
   * "action|type|name=value;...|chooser title[|flags=N][|clip=URI]" of what a start would offer:
   * for a chooser, its target intent with the chooser's title; "-" where a part is missing.
   */
  public String describeSent() {
    if (ACTION_CHOOSER.equals(action) && extras.get(EXTRA_INTENT) instanceof Intent) {
      Object title = extras.get(EXTRA_TITLE);
      return ((Intent) extras.get(EXTRA_INTENT)).describe(title == null ? "-" : title.toString());
    }
    return describe("-");
  }

  private String describe(String chooserTitle) {
    StringBuilder s = new StringBuilder();
    s.append(action == null ? "-" : action).append('|').append(type == null ? "-" : type).append('|');
    boolean first = true;
    for (Map.Entry<String, Object> e : extras.entrySet()) {
      s.append(first ? "" : ";").append(e.getKey()).append('=').append(e.getValue());
      first = false;
    }
    s.append('|').append(chooserTitle);
    if (flags != 0) s.append("|flags=").append(flags);
    if (clip != null) s.append("|clip=").append(clip);
    return s.toString();
  }
}
