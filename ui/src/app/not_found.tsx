// What the page area shows for an address that names no page: a word and the way back.
import { Link } from "react-router";
import { CircleQuestionMark } from "lucide-react";

export function NotFound() {
  return (
    <div className="flex h-full flex-col items-center justify-center p-6 text-center">
      <div className="mb-4 flex size-14 items-center justify-center rounded-full bg-stone-100 text-stone-400">
        <CircleQuestionMark className="size-6" aria-hidden />
      </div>
      <h1 className="text-lg font-semibold text-stone-800">页面不存在</h1>
      <p className="mt-1 text-sm text-stone-500">这个地址没有对应的页面。</p>
      <Link
        to="/today"
        className="mt-4 rounded-md bg-amber-500 px-3 py-1.5 text-sm font-medium text-white hover:bg-amber-600"
      >
        返回今天
      </Link>
    </div>
  );
}
