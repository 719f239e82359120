package android.os;

import java.util.Arrays;
import org.glimmerbox.Recorder;

public abstract class VibrationEffect implements Parcelable {
  public static final int DEFAULT_AMPLITUDE = -1;

  VibrationEffect() {}

  abstract String describe();

  public static VibrationEffect createOneShot(long milliseconds, int amplitude) {
    Recorder.call("android.os.VibrationEffect.createOneShot(long, int)");
    if (milliseconds <= 0) throw new IllegalArgumentException("timing must be positive");
    if (amplitude != DEFAULT_AMPLITUDE && (amplitude < 1 || amplitude > 255))
      throw new IllegalArgumentException("amplitude must be between 1 and 255 or DEFAULT_AMPLITUDE");
    return Recorder.made(new VibrationEffect() {
      String describe() {
        return "effect vibrate " + milliseconds;
      }
    });
  }

  public static VibrationEffect createWaveform(long[] timings, int repeat) {
    Recorder.call("android.os.VibrationEffect.createWaveform(long[], int)");
    if (repeat < -1 || repeat >= timings.length) throw new IllegalArgumentException("repeat index out of range");
    for (long t : timings)
      if (t < 0) throw new IllegalArgumentException("timings must be non-negative");
    long[] copy = timings.clone();
    return Recorder.made(new VibrationEffect() {
      String describe() {
        return "effect pattern " + Arrays.toString(copy) + " repeat " + repeat;
      }
    });
  }
}
