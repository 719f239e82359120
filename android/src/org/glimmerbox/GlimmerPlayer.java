package org.glimmerbox;

import android.app.Activity;
import android.os.Bundle;
import org.libsdl.app.SDLActivity;

/**
 * The activity the app runs in: SDL's, which starts the native program, publishing itself for
 * the native side's Java bridge before that program starts.
 */
public class GlimmerPlayer extends SDLActivity {
  /** Read by the native side through the Java bridge. */
  public static Activity currentActivity;

  @Override
  protected void onCreate(Bundle savedInstanceState) {
    currentActivity = this;
    super.onCreate(savedInstanceState);
  }

  @Override
  protected void onDestroy() {
    super.onDestroy();
    if (currentActivity == this) currentActivity = null;
  }
}
