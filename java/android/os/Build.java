package android.os;

public class Build {
  public static class VERSION {
    /** The API level of the phone the double stands for; final on a phone, set by the tests here. */
    public static int SDK_INT = 29;
  }
}
