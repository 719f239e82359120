#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/java/JavaBridge.h"
#include "platform/rx/Routine.h"
#include "platform/scene/Reflect.h"
#include "platform/ui/DrawList.h"
#include "platform/ui/RgbaImage.h"
#include "platform/ui/ScreenPixels.h"

namespace gb {

// Turns a region of the screen into a picture and hands it to Android: attached to a text in the
// share sheet, or as a new gallery entry. A request returns at once; the screen is read at the
// end of the frame after the request's frame, and the picture is sent one end of frame later. The
// picture holds the app's own layers alone (no toast, no ad); a region with a ShareCard is first
// fitted to the card. Encoding and writing the picture happen on a thread of their own, so that
// the frames go on meanwhile; so does turning what was read into the picture. The user is told the outcome in a toast: where a saved picture went,
// that a share or a save failed (the log says why), and, on a desktop without a share sheet, that
// the picture was opened and the text copied.
class Share : public Component {
  GB_COMPONENT(Share)
 public:
  // Captures rt, writes <data folder>/<filename>.png and shares it with the text via a chooser.
  void OnShareTextWithImage(std::string text, std::string filename, Node& rt);
  // Captures Game's shareRect into a gallery entry titled filename, described by path.
  void OnSaveImage(std::string path, std::string filename);
  void OnShareSimpleText(std::string text);                       // the text alone, no chooser
  void OnShareTextWithAudio(std::string text, std::string path);  // path: an audio file, as is

  // Android's gallery and the activity, through the Java bridge. Errors of Java calls pass on.
  static constexpr const char* MediaStoreImagesMediaClass = "android.provider.MediaStore$Images$Media";
  static JObject Activity();  // read from the player class once, then kept
  // The new entry's URI as text; a gallery that gives none is an error, so a failed save is never
  // taken for a saved picture. From API level 29 through MediaStore's insert and the resolver's
  // output stream (PNG bytes as they are), below it through insertImage.
  static std::optional<std::string> SaveImageToGallery(const RgbaImage& texture2D, const std::string& title,
                                                       const std::string& description);
  // The same with the picture encoded already.
  static std::optional<std::string> SaveImageToGallery(std::vector<uint8_t> png, const std::string& title,
                                                       const std::string& description);
  static constexpr int32_t MEDIA_STORE_API_LEVEL = 29;
  static LocalRef Texture2DToAndroidBitmap(const RgbaImage& texture2D);  // via PNG bytes
  static LocalRef PngToAndroidBitmap(std::vector<uint8_t> png);

  // Inside the development editor the requests only log what they would do.
  static void setEditorRun(bool on);
  static bool editorRun();

 private:
  static std::optional<std::string> insertIntoMediaStore(std::vector<uint8_t> png, const std::string& title,
                                                         const std::string& description);
  struct CaptureRequest {
    Ref<Node> rt;
    float k = 1;  // pixels per unit of rt: the UI root's x-scale times rt's own x-scale
  };
  // What a capture read, made into its picture on the picture's thread: the frame of the read
  // only copies rows.
  struct Captured {
    int width = 0, height = 0;  // the picture's pixels: the region's size, cut to whole pixels
    ScreenPixels pixels;        // the region as read, its lower-left corner at the picture's
    RgbaImage picture() const;  // any thread; throws gb::Error for a size no picture can have
  };
  static CaptureRequest captureRequest(Node& rt);
  static RectF source(const CaptureRequest& request);  // on screen; fits a ShareCard first
  static Captured capture(const CaptureRequest& request);
  // failedKey: the translation key of the toast when the capture fails.
  Routine captureThen(CaptureRequest request, const char* failedKey, std::function<Routine(Captured)> next);

  Routine SaveAndShare(std::string text, Captured image, std::string filename);
  Routine Save(std::string path, Captured image, std::string filename);
  Routine ShareAndroidText(std::string text);
  Routine ShareTextAudio(std::string text, std::string path);

  static GlobalRef _activity;  // empty until the first read of Activity
  static const bool staticsRegistered_;
};

}  // namespace gb
