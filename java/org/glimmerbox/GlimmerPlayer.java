package org.glimmerbox;

import android.app.Activity;

/** The host's player class: it publishes the activity the app runs in. */
public final class GlimmerPlayer {
  public static Activity currentActivity = new Activity();

  private GlimmerPlayer() {}

  /** As when the system recreates the activity; references to the old one stay valid. */
  public static void replaceCurrentActivity() {
    currentActivity = new Activity();
  }
}
