import { Popover } from "@base-ui/react/popover";
import { CalendarDays } from "lucide-react";
import { useState } from "react";
import { DayPicker } from "react-day-picker";
import { enUS, zhCN } from "react-day-picker/locale";
import "react-day-picker/style.css";
import { useTranslation } from "react-i18next";
import { buttonClassName } from "../../../ui/button";
import { SegmentedControl } from "../../../ui/segmented-control";
import { allowedSpanEnds, parseDay, spanFromClicks, type PresetRange, type RangeSelection } from "../model/usage-range";

const PRESET_KEYS: Record<PresetRange, string> = {
  today: "adminTokenUsage.today",
  week: "adminTokenUsage.thisWeek",
  month: "adminTokenUsage.thisMonth",
  year: "adminTokenUsage.thisYear",
};

function spanLabel(selection: RangeSelection, locale: string): string | null {
  if (selection.range !== "custom") return null;
  const start = parseDay(selection.startDate);
  const end = parseDay(selection.endDate);
  if (!start || !end) return null;
  const short = new Intl.DateTimeFormat(locale, { dateStyle: "short" });
  return `${short.format(start)} - ${short.format(end)}`;
}

/** The preset periods and a calendar for a custom span of at most 365 days. */
export function RangePicker({
  selection,
  onChange,
  locale,
}: {
  selection: RangeSelection;
  onChange: (next: RangeSelection) => void;
  locale: string;
}) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const [pendingStart, setPendingStart] = useState<Date | null>(null);
  const now = new Date();
  const label = spanLabel(selection, locale);

  function onDayClick(day: Date) {
    if (!pendingStart) {
      setPendingStart(day);
      return;
    }
    onChange(spanFromClicks(pendingStart, day));
    setPendingStart(null);
    setOpen(false);
  }

  return (
    <div className="flex flex-wrap items-center gap-2">
      <SegmentedControl
        label={t("adminTokenUsage.range")}
        value={selection.range === "custom" ? null : selection.range}
        onChange={(range) => onChange({ range })}
        options={(Object.keys(PRESET_KEYS) as PresetRange[]).map((value) => ({ value, label: t(PRESET_KEYS[value]) }))}
      />
      <Popover.Root
        open={open}
        onOpenChange={(next) => {
          setOpen(next);
          setPendingStart(null);
        }}
      >
        <Popover.Trigger className={buttonClassName("outline", "sm")} data-testid="usage-custom-range">
          <CalendarDays aria-hidden />
          {label ?? t("adminTokenUsage.selectDateRange")}
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Positioner side="bottom" align="end" sideOffset={6} className="z-50">
            <Popover.Popup className="rounded-xl border border-zinc-200 bg-white p-3 text-zinc-900 shadow-lg dark:border-zinc-800 dark:bg-zinc-900 dark:text-zinc-100 [--rdp-accent-color:#2563eb] [--rdp-accent-background-color:#dbeafe] dark:[--rdp-accent-background-color:#1e3a8a]">
              <DayPicker
                mode="single"
                locale={locale === "zh-CN" ? zhCN : enUS}
                captionLayout="dropdown"
                startMonth={new Date(2000, 0)}
                endMonth={new Date(now.getFullYear() + 1, 11)}
                selected={pendingStart ?? undefined}
                onDayClick={onDayClick}
                disabled={pendingStart ? allowedSpanEnds(pendingStart) : undefined}
              />
            </Popover.Popup>
          </Popover.Positioner>
        </Popover.Portal>
      </Popover.Root>
    </div>
  );
}
