// The release notes, which the page reads each time the section is chosen.
import type { ChangelogEntry } from "@/ipc";
import { changelogCategoryLabel } from "./settings_data";
import { SectionHeading } from "./section_heading";

// The page holds the entries, so that a failed read keeps those shown before.
export function ChangelogSection({ entries, loading }: { entries: ChangelogEntry[]; loading: boolean }) {
  return (
    <section>
      <SectionHeading>更新记录</SectionHeading>
      {loading ? (
        <p className="text-sm text-stone-400">加载中...</p>
      ) : entries.length === 0 ? (
        <p className="text-sm text-stone-400">暂无更新记录</p>
      ) : (
        <div className="space-y-4">
          {entries.map((entry, i) => (
            <article
              key={`${entry.version}-${i}`}
              className="rounded-xl border border-stone-200 bg-white p-5 shadow-sm"
            >
              <header className="mb-3 flex items-center gap-2">
                <h3 className="text-base font-semibold text-stone-900">v{entry.version}</h3>
                {i === 0 && (
                  <span className="rounded-full bg-amber-100 px-2 py-0.5 text-[11px] font-medium text-amber-700">
                    最新版本
                  </span>
                )}
                <span className="text-xs text-stone-400">{entry.date}</span>
              </header>
              <div className="space-y-3">
                {entry.sections.map((s, j) => (
                  <div key={`${s.category}-${j}`}>
                    <h4 className="mb-1 text-[11px] font-semibold tracking-wide text-stone-400 uppercase">
                      {changelogCategoryLabel(s.category)}
                    </h4>
                    <ul className="list-disc space-y-0.5 pl-5 text-sm text-stone-600">
                      {s.items.map((item, k) => (
                        <li key={k}>{item}</li>
                      ))}
                    </ul>
                  </div>
                ))}
              </div>
            </article>
          ))}
        </div>
      )}
    </section>
  );
}
