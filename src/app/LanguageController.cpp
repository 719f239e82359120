/*
 * The texts sit in one static table that a lookup scans from the top until a code matches, so with
 * two rows under one code the first would win. A new text needs only a new row.
 */
#include "app/LanguageController.h"

#include "platform/device/Language.h"

namespace gb {

const std::vector<Trans>& LanguageController::translations() {
  // The order inside a row matters: GetString picks by index, so swapped texts would show in the
  // wrong language.
  static const std::vector<Trans> table = {
      {"vidnet_failed",
       {"Не удалось загрузить видео. Проверьте соединение с интернетом",
        "Failed to load the video. Check internet connection"}},
      {"video_loading", {"Загружаем видео…", "Loading the video…"}},
      {"record_failed", {"Не удалось определить голос", "Unable to determine the voice"}},
      {"video", {"Открыть новый элемент за просмотр рекламы?", "Open new element for viewing ads?"}},
      {"yes", {"Да", "Yes"}},
      {"saved", {"Сохранено", "Saved"}},
      {"saved_to", {"Сохранено в", "Saved to"}},
      {"save_failed", {"Не удалось сохранить картинку", "The picture could not be saved"}},
      {"share_failed", {"Не удалось поделиться картинкой", "The picture could not be shared"}},
      {"shared_desktop", {"Картинка открыта, текст скопирован в буфер обмена", "Picture opened, text copied to the clipboard"}},
      {"iplay", {"Я узнал свой психологический возраст!", "I found my psychological age!"}},
      {"inapp", {"в приложении", "in the app"}},
      {"app_name", {"Глиммербокс", "Glimmerbox"}},
      {"settings_not_saved",
       {"Не удаётся сохранить настройки: изменения действуют до выхода из приложения",
        "Settings cannot be saved: changes last until the app is closed"}},
  };
  return table;
}

std::string LanguageController::GetString(const std::string& s) {
  // For "yes" this gives "Да" at index 0 on a Russian device and "Yes" at index 1 elsewhere.
  for (const Trans& row : translations())
    if (row.code == s) return row.val[Language::isRussian() ? 0 : 1];
  // An unknown key shows up as its own text instead of failing.
  return s;
}

}  // namespace gb
