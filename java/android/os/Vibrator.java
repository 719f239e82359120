package android.os;

import java.util.Arrays;
import org.glimmerbox.Recorder;

public class Vibrator {
  public void vibrate(long milliseconds) {
    Recorder.call("android.os.Vibrator.vibrate(long)");
    Recorder.event("vibrate " + milliseconds);
  }

  public void vibrate(long[] pattern, int repeat) {
    Recorder.call("android.os.Vibrator.vibrate(long[], int)");
    if (repeat >= pattern.length) throw new ArrayIndexOutOfBoundsException(repeat);
    Recorder.event("pattern " + Arrays.toString(pattern) + " repeat " + repeat);
  }

  public void cancel() {
    Recorder.call("android.os.Vibrator.cancel()");
    Recorder.event("cancel");
  }
}
