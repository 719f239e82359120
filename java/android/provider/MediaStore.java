package android.provider;

import android.content.ContentResolver;
import android.graphics.Bitmap;
import org.glimmerbox.Recorder;

public final class MediaStore {
  private MediaStore() {}

  public static final class Images {
    private Images() {}

    public static final class Media {
      private static int nextId = 1;

      private Media() {}

      /** The new entry's URI as text, or null when there is nothing to insert. */
      public static String insertImage(
          ContentResolver cr, Bitmap source, String title, String description) {
        Recorder.call(
            "android.provider.MediaStore$Images$Media.insertImage(android.content.ContentResolver,"
                + " android.graphics.Bitmap, java.lang.String, java.lang.String)");
        if (cr == null) throw new NullPointerException("cr");
        if (source == null) return null;
        Recorder.event("gallery " + title + "|" + description + "|" + source.getWidth() + "x"
            + source.getHeight());
        return "content://media/external/images/media/" + nextId++;
      }
    }
  }
}
