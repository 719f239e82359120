package org.glimmerbox;

import java.lang.ref.WeakReference;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;

/**
 * What the Android doubles were asked and what they did, read back by the native tests. Calls
 * are written as "class.member(parameter types)", the form the desktop host records.
 */
public final class Recorder {
  private static final List<String> calls = new ArrayList<>();
  private static final List<String> events = new ArrayList<>();
  private static final List<WeakReference<Object>> made = new ArrayList<>();
  private static final Set<String> refused = new HashSet<>();

  private Recorder() {}

  /** Records a call; a refused member then throws, as Android does when it turns a call down. */
  public static synchronized void call(String member) {
    calls.add(member);
    String name = member.substring(0, member.indexOf('('));
    if (refused.contains(name)) throw new SecurityException("refused: " + member);
  }

  /** Makes calls of "class.member" (constructors: "class.<init>") throw until clear(). */
  public static synchronized void refuse(String member) {
    refused.add(member);
  }

  /** An effect outside the call itself: an intent sent, a gallery entry, a vibration. */
  public static synchronized void event(String line) {
    events.add(line);
  }

  /** Watches a short-lived object, so a test can tell whether anything still holds it. */
  public static synchronized <T> T made(T object) {
    made.add(new WeakReference<>(object));
    return object;
  }

  public static synchronized String calls() {
    return String.join("\n", calls);
  }

  public static synchronized String events() {
    return String.join("\n", events);
  }

  /** Watched objects that survive a full collection: a leaked JNI reference keeps one alive. */
  public static synchronized int reachable() {
    int alive = made.size();
    for (int attempt = 0; attempt < 3 && alive > 0; ++attempt) {
      System.gc();
      alive = 0;
      for (WeakReference<Object> ref : made) alive += ref.get() != null ? 1 : 0;
    }
    return alive;
  }

  /** Makes the doubles stand for a phone of that API level, until clear(). */
  public static synchronized void setSdkInt(int level) {
    android.os.Build.VERSION.SDK_INT = level;
  }

  public static synchronized void clear() {
    android.os.Build.VERSION.SDK_INT = 29;
    calls.clear();
    events.clear();
    made.clear();
    refused.clear();
  }
}
