package android.graphics;

import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.IOException;
import javax.imageio.ImageIO;
import org.glimmerbox.Recorder;

public class BitmapFactory {
  public BitmapFactory() {}

  /** The decoded picture, or null when the bytes are not one. */
  public static Bitmap decodeByteArray(byte[] data, int offset, int length) {
    Recorder.call("android.graphics.BitmapFactory.decodeByteArray(byte[], int, int)");
    if ((offset | length) < 0 || data.length < offset + length)
      throw new ArrayIndexOutOfBoundsException();
    BufferedImage image;
    try {
      image = ImageIO.read(new ByteArrayInputStream(data, offset, length));
    } catch (IOException e) {
      return null;
    }
    if (image == null) return null;
    int w = image.getWidth();
    int h = image.getHeight();
    return new Bitmap(w, h, image.getRGB(0, 0, w, h, null, 0, w));
  }
}
