package android.graphics;

import org.glimmerbox.Recorder;

public final class Bitmap {
  private final int width;
  private final int height;
  private final int[] argb;

  Bitmap(int width, int height, int[] argb) {
    this.width = width;
    this.height = height;
    this.argb = argb;
    Recorder.made(this);
  }

  public int getWidth() {
    return width;
  }

  public int getHeight() {
    return height;
  }

  /** The colour at (x, y) from the top left, as 0xAARRGGBB. */
  public int getPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width || y >= height)
      throw new IllegalArgumentException("x and y must be inside the bitmap");
    return argb[y * width + x];
  }
}
