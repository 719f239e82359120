package com.qz.mylibrary;

import android.app.Activity;
import java.util.HashMap;
import java.util.Map;
import org.glimmerbox.Recorder;

/** The maker's plug-in: values by key, the empty text for an unknown one. */
public final class Clazz {
  private static final Map<String, String> values = new HashMap<>();

  private Clazz() {}

  public static String getVar(Activity activity, String key) {
    Recorder.call("com.qz.mylibrary.Clazz.getVar(android.app.Activity, java.lang.String)");
    if (activity == null) throw new NullPointerException("activity");
    return values.getOrDefault(key, "");
  }

  public static void putVar(String key, String value) {
    values.put(key, value);
  }
}
