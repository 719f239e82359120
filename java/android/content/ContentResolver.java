package android.content;

import android.net.Uri;
import java.awt.image.BufferedImage;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.FileNotFoundException;
import java.io.IOException;
import java.io.OutputStream;
import javax.imageio.ImageIO;
import java.util.HashMap;
import java.util.Map;
import org.glimmerbox.Recorder;

/** The media store's images: pending entries, written through a stream, shown once published. */
public abstract class ContentResolver {
  private static final String IMAGES = "content://media/external/images/media";
  private final Map<String, Map<String, Object>> entries = new HashMap<>();
  private final Map<String, ByteArrayOutputStream> pictures = new HashMap<>();
  private int nextId = 1;

  public final Uri insert(Uri url, ContentValues values) {
    Recorder.call("android.content.ContentResolver.insert(android.net.Uri, android.content.ContentValues)");
    if (!IMAGES.equals(url.toString())) throw new UnsupportedOperationException("Unknown URI " + url);
    String item = IMAGES + "/" + nextId++;
    Map<String, Object> kept = new HashMap<>();
    for (String key : new String[] {"_display_name", "description", "is_pending"}) kept.put(key, values.get(key));
    entries.put(item, kept);
    return Recorder.made(Uri.parse(item));
  }

  public final OutputStream openOutputStream(Uri uri) throws FileNotFoundException {
    Recorder.call("android.content.ContentResolver.openOutputStream(android.net.Uri)");
    if (!entries.containsKey(uri.toString())) throw new FileNotFoundException("No item at " + uri);
    ByteArrayOutputStream out = new ByteArrayOutputStream();
    pictures.put(uri.toString(), out);
    return out;
  }

  public final int update(Uri uri, ContentValues values, String where, String[] selectionArgs) {
    Recorder.call("android.content.ContentResolver.update(android.net.Uri, android.content.ContentValues,"
        + " java.lang.String, java.lang.String[])");
    Map<String, Object> entry = entries.get(uri.toString());
    if (entry == null) return 0;
    if (Integer.valueOf(0).equals(values.get("is_pending")) && Integer.valueOf(1).equals(entry.get("is_pending"))) {
      byte[] png = pictures.containsKey(uri.toString()) ? pictures.get(uri.toString()).toByteArray() : new byte[0];
      BufferedImage shown;
      try {
        shown = ImageIO.read(new ByteArrayInputStream(png));
      } catch (IOException e) {
        shown = null;
      }
      Recorder.event("gallery " + entry.get("_display_name") + "|" + entry.get("description") + "|"
          + (shown == null ? "?" : shown.getWidth() + "x" + shown.getHeight()));
    }
    return 1;
  }

  public final int delete(Uri url, String where, String[] selectionArgs) {
    Recorder.call("android.content.ContentResolver.delete(android.net.Uri, java.lang.String, java.lang.String[])");
    pictures.remove(url.toString());
    return entries.remove(url.toString()) == null ? 0 : 1;
  }
}
