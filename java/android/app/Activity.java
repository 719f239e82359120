package android.app;

import android.content.ContentResolver;
import android.content.Intent;
import android.os.Vibrator;
import org.glimmerbox.Recorder;

public class Activity extends android.content.Context {
  private final ContentResolver resolver = new ContentResolver() {};
  private final Vibrator vibrator = new Vibrator() {};

  public void startActivity(Intent intent) {
    Recorder.call("android.app.Activity.startActivity(android.content.Intent)");
    if (intent == null) throw new NullPointerException("intent");
    Recorder.event("sent " + intent.describeSent());
  }

  public ContentResolver getContentResolver() {
    Recorder.call("android.app.Activity.getContentResolver()");
    return resolver;
  }

  public Object getSystemService(String name) {
    Recorder.call("android.app.Activity.getSystemService(java.lang.String)");
    return "vibrator".equals(name) ? vibrator : null;
  }
}
