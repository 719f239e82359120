package android.os;

public class Build {
  public static class VERSION {
    /** The API level of the phone the double stands for. */
    public static final int SDK_INT = 29;
  }
}
