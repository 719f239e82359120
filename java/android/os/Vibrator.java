package android.os;

import java.util.Arrays;
import org.glimmerbox.Recorder;

public abstract class Vibrator {
  public void vibrate(long milliseconds) {
    Recorder.call("android.os.Vibrator.vibrate(long)");
    Recorder.event("vibrate " + milliseconds);
  }

  public void vibrate(long[] pattern, int repeat) {
    Recorder.call("android.os.Vibrator.vibrate(long[], int)");
    if (repeat >= pattern.length) throw new ArrayIndexOutOfBoundsException(repeat);
    Recorder.event("pattern " + Arrays.toString(pattern) + " repeat " + repeat);
  }

  public void vibrate(VibrationEffect effect) {
    Recorder.call("android.os.Vibrator.vibrate(android.os.VibrationEffect)");
    if (effect == null) throw new IllegalArgumentException("effect must not be null");
    Recorder.event(effect.describe());
  }

  public void cancel() {
    Recorder.call("android.os.Vibrator.cancel()");
    Recorder.event("cancel");
  }
}
