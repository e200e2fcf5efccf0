// The reminders card: the action's active reminders as chips, a form that adds one, and the
// history of their firings.
import { useEffect, useState } from "react";
import { Plus } from "lucide-react";
import { DatePicker } from "@/components/date_picker";
import { Select } from "@/components/select";
import { Button } from "@/components/ui/button";
import { RadioGroup } from "@/components/ui/radio_group";
import {
  buildRepeatRule,
  choiceOfType,
  HOUR_OPTIONS,
  intervalFromInput,
  MINUTE_OPTIONS,
  remindAtText,
  REPEAT_OPTIONS,
  tomorrowLocal,
  typeOfChoice,
  WEEKDAY_NAMES,
  type RepeatChoice,
  type RepeatType,
} from "@/lib/reminder_rules";
import { selectRemindersOf, useReminderStore } from "@/stores";
import { ActionReminderLog } from "./action_reminder_log";
import { ReminderChip } from "./reminder_chip";

// The two kinds of a custom repeat.
const CUSTOM_REPEATS = [
  { value: "interval", label: "间隔天数" },
  { value: "custom_weekly", label: "每周几" },
] as const;

interface FormState {
  date: string | null;
  hour: string;
  minute: string;
  type: RepeatType;
  // As typed: it may be empty while the user types; it is read as whole days on confirm.
  interval: string;
  weekdays: number[];
  text: string;
}

export function ReminderEditor({ actionId, actionTitle }: { actionId: number; actionTitle: string }) {
  const reminders = useReminderStore(selectRemindersOf(actionId));
  const fetchReminders = useReminderStore((s) => s.fetchReminders);
  const createReminder = useReminderStore((s) => s.createReminder);
  const updateReminder = useReminderStore((s) => s.updateReminder);
  const deleteReminder = useReminderStore((s) => s.deleteReminder);
  const [form, setForm] = useState<FormState | null>(null);
  const [saving, setSaving] = useState(false);

  useEffect(() => {
    fetchReminders(actionId).catch((e) => console.error("Failed to load reminders:", e));
    setForm(null);
  }, [actionId, fetchReminders]);

  const openForm = () =>
    setForm({
      date: tomorrowLocal(),
      hour: "9",
      minute: "0",
      type: "",
      interval: "3",
      weekdays: [],
      text: actionTitle,
    });
  const patch = (p: Partial<FormState>) => setForm((f) => (f ? { ...f, ...p } : f));

  const confirm = async () => {
    if (!form?.date) return;
    setSaving(true);
    try {
      const rule = buildRepeatRule(form.type, intervalFromInput(form.interval), form.weekdays);
      const text = form.text.trim();
      await createReminder(actionId, {
        remind_at: remindAtText(form.date, form.hour, form.minute),
        ...(rule ? { repeat_rule: rule } : {}),
        ...(text ? { custom_title: text } : {}),
      });
      setForm(null);
    } catch (e) {
      console.error("Failed to create reminder:", e);
    } finally {
      setSaving(false);
    }
  };

  const active = reminders.filter((r) => r.is_active);
  const custom = form && (form.type === "interval" || form.type === "custom_weekly");

  return (
    <div>
      {active.length > 0 && (
        <ul aria-label="提醒列表" className="mb-2 space-y-1.5">
          {active.map((r) => (
            <ReminderChip
              key={r.id}
              remindAt={r.remind_at}
              repeatRule={r.repeat_rule}
              customTitle={r.custom_title}
              onDelete={() => deleteReminder(actionId, r.id)}
              onUpdateTitle={async (text) =>
                void (await updateReminder(actionId, r.id, { custom_title: text }))
              }
            />
          ))}
        </ul>
      )}
      {!form ? (
        <Button variant="dashed" size="xs" className="w-full rounded-lg py-1.5" onClick={openForm}>
          <Plus className="size-3.5" aria-hidden />
          添加提醒
        </Button>
      ) : (
        <div role="group" aria-label="添加提醒" className="space-y-2 rounded-lg border border-stone-200 p-2">
          <DatePicker
            aria-label="提醒日期"
            value={form.date}
            onChange={(date) => patch({ date })}
            placeholder="选择日期"
          />
          <div className="flex items-center gap-1">
            <Select
              aria-label="时"
              value={form.hour}
              options={HOUR_OPTIONS}
              placeholder="时"
              onChange={(hour) => patch({ hour })}
            />
            <span className="text-stone-400">:</span>
            <Select
              aria-label="分"
              value={form.minute}
              options={MINUTE_OPTIONS}
              placeholder="分"
              onChange={(minute) => patch({ minute })}
            />
          </div>
          <Select<RepeatChoice>
            aria-label="重复"
            value={choiceOfType(form.type)}
            options={REPEAT_OPTIONS}
            placeholder="选择重复规则"
            onChange={(choice) => patch({ type: typeOfChoice(choice) })}
          />
          {custom && (
            <div className="space-y-2 rounded-md bg-stone-50 p-2">
              <RadioGroup
                label="自定义重复"
                look="parts"
                options={CUSTOM_REPEATS}
                value={form.type}
                onChange={(type) => patch({ type })}
              />
              {form.type === "interval" ? (
                <label className="flex items-center gap-2 text-sm text-stone-600">
                  每隔
                  <input
                    type="number"
                    min={1}
                    aria-label="间隔天数"
                    value={form.interval}
                    onChange={(e) => {
                      // Emptied while typing it stays empty; any other entry below 1 becomes 1.
                      const text = e.target.value;
                      patch({ interval: text === "" ? "" : String(intervalFromInput(text)) });
                    }}
                    onBlur={(e) => patch({ interval: String(intervalFromInput(e.target.value)) })}
                    className="h-8 w-16 rounded-md border border-stone-200 px-2 text-sm"
                  />
                  天
                </label>
              ) : (
                <div className="flex gap-1">
                  {WEEKDAY_NAMES.map((name, day) => {
                    const on = form.weekdays.includes(day);
                    return (
                      <Button
                        variant="toggle"
                        size="icon-sm"
                        selected={on}
                        className="rounded-full text-xs"
                        key={day}
                        aria-pressed={on}
                        aria-label={`周${name}`}
                        onClick={() =>
                          patch({
                            weekdays: on ? form.weekdays.filter((d) => d !== day) : [...form.weekdays, day],
                          })
                        }
                      >
                        {name}
                      </Button>
                    );
                  })}
                </div>
              )}
            </div>
          )}
          <input
            aria-label="自定义提醒内容"
            value={form.text}
            onChange={(e) => patch({ text: e.target.value })}
            placeholder="自定义提醒内容（可选）"
            className="h-8 w-full rounded-md border border-stone-200 px-2 text-sm focus:border-amber-400 focus:ring-2 focus:ring-amber-200 focus:outline-none"
          />
          <div className="flex justify-end gap-2">
            <Button size="sm" variant="secondary" onClick={() => setForm(null)}>
              取消
            </Button>
            <Button
              size="sm"
              variant="primary"
              disabled={saving || !form.date}
              onClick={() => void confirm()}
            >
              {saving ? "添加中..." : "确认"}
            </Button>
          </div>
        </div>
      )}
      <ActionReminderLog actionId={actionId} />
    </div>
  );
}
