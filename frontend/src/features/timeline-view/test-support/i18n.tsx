// Renders timeline parts with the console's texts in one language.
import i18next, { type i18n } from "i18next";
import { useState, type ReactNode } from "react";
import { I18nextProvider } from "react-i18next";
import sharedEn from "@orvane/business/i18n/dictionaries/en-US";
import sharedZh from "@orvane/business/i18n/dictionaries/zh-CN";
import type { ConsoleDictionary } from "@orvane/business/i18n/instance";
import ownEn from "../i18n/en-US";
import ownZh from "../i18n/zh-CN";

export type TestLocale = "en-US" | "zh-CN";

export function timelineI18n(locale: TestLocale = "en-US"): i18n {
  const instance = i18next.createInstance();
  void instance.init({
    lng: locale,
    initAsync: false,
    resources: {},
    nsSeparator: false,
    interpolation: { escapeValue: false },
  });
  const [shared, own] = locale === "en-US" ? [sharedEn, ownEn] : [sharedZh, ownZh];
  instance.addResourceBundle(locale, "translation", shared as ConsoleDictionary, true, true);
  instance.addResourceBundle(locale, "translation", own as ConsoleDictionary, true, true);
  return instance;
}

export function WithTexts({ locale = "en-US", children }: { locale?: TestLocale; children: ReactNode }) {
  const [instance] = useState(() => timelineI18n(locale));
  return <I18nextProvider i18n={instance}>{children}</I18nextProvider>;
}
