package android.provider;

import android.content.ContentResolver;
import android.graphics.Bitmap;
import android.net.Uri;
import org.glimmerbox.Recorder;

public final class MediaStore {
  private MediaStore() {}

  public interface MediaColumns {
    String DISPLAY_NAME = "_display_name";
    String MIME_TYPE = "mime_type";
    String RELATIVE_PATH = "relative_path";
    String IS_PENDING = "is_pending";
  }

  public static final class Images {
    private Images() {}

    public interface ImageColumns extends MediaColumns {
      String DESCRIPTION = "description";
    }

    public static final class Media implements ImageColumns {
      public static final Uri EXTERNAL_CONTENT_URI = Uri.parse("content://media/external/images/media");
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
