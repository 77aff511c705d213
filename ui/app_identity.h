// Who the program is: the texts it shows about itself and the addresses it
// hands to the desktop. The web and mail addresses live under example.org,
// a domain reserved for exactly this use.
#pragma once

namespace ui {

inline constexpr char kApplicationTitle[] = "Veltrano 1.0";
inline constexpr char kApplicationId[] = "org.example.veltrano";
inline constexpr char kCompanyName[] = "Quenlow Utilities Corp.";
inline constexpr char kAuthorName[] = "Глеб Аркадьевич Стрельцов";
inline constexpr char kBuildDate[] = "04.01.2003";
inline constexpr char kDescription[] = "Программа Veltrano 1.0 генерирует веб-страницы на основе баз данных";

inline constexpr char kDeveloperSite[] = "https://www.example.org/veltrano/";
inline constexpr char kDeveloperMail[] = "mailto:veltrano@example.org";

}  // namespace ui
